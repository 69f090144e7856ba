// The importer's regional records in the byte-grid layout: the bytes of a
// small window continuing past column 1440, read back as the ingestion
// reads them, and refused when cut short.
#include "import/regional_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_grid_format.h"
#include "base/grid.h"
#include "base/grid_geometry.h"
#include "ingest/record_date.h"
#include "support/test_support.h"

namespace icecomp::import {
namespace {

TEST(RegionalFile, RecordBytesAndTheirReading) {
  // The window starts after column 1439 and row 2, so it takes columns 1440 and 1 of rows 3 and 4.
  // Three of its cells are set; column 1, row 4 keeps -1 and must appear as the byte ff.
  std::vector<int8_t> cells(kCells, -1);
  cells[size_t(grid_cell{1440, 3}.index())] = 10;
  cells[size_t(grid_cell{1, 3}.index())] = 20;
  cells[size_t(grid_cell{1440, 4}.index())] = 101;
  const grid_window w{1439, 2, 2, 2};
  const std::string record = record_bytes(civil_date{2012, 9, 5}, cells, w);
  // Ten date bytes and CR LF, then two rows of two cells, each with its own CR LF: 12 + 2 * (2 +
  // 2) = 20 bytes.
  EXPECT_EQ(record, std::string("05.09.2012\r\n\x0a\x14\r\n\x65\xff\r\n"));
  EXPECT_EQ(int64_t(record.size()), record_size(w));
  EXPECT_EQ(record_size(w), window_record_bytes(2, 2));

  const record_date d = read_record_date("r.grd", 1, record.data());
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(d.month, 9);
  EXPECT_EQ(d.year, 2012);

  testing::scratch_dir dir;
  const std::string file = dir.file("r.grd");
  const std::string later = record_bytes(civil_date{2013, 12, 31}, cells, w);
  testing::write_file(file, record + later);
  const std::vector<grid_record> back = read_records(file, w);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].bytes, later);
  EXPECT_EQ(back[1].date.year, 2013);
  EXPECT_EQ(back[1].date.month, 12);
  EXPECT_EQ(back[1].date.day, 31);

  // 25 bytes are one whole record and a piece of the next, so the read must fail as a whole rather
  // than return the first record.
  testing::write_file(file, record + later.substr(0, 5));
  const fatal_error e = testing::expect_fatal([&] { read_records(file, w); });
  EXPECT_EQ(e.where(), file);
  EXPECT_NE(e.message().find("window 1439,2,2,2"), std::string::npos) << e.message();
}

}  // namespace
}  // namespace icecomp::import
