// A composite from two overlapping regional files and the blended archive,
// finalised and read back: means, counts, extremes and sources as the
// rules give them.
#include <gtest/gtest.h>

#include <vector>

#include "base/grid.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "ingest_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::archive_record;
using testing::cell;
using testing::make_entry;
using testing::make_record;
using testing::make_state;
using testing::scratch_dir;
using testing::set_archive_cell;
using testing::write_file;

struct expected_cell {
  int i, j;
  int mea, num, min, max, src;
};

TEST(Composite, TwoOverlappingFilesAndTheArchive) {
  scratch_dir dir;
  // Code 40 over columns 1439, 1440, 1, 2 of rows 1 and 2 (across the date
  // line); code 50 over columns 1..3 of row 1, twice in the month.
  const std::string a = dir.file("aari.grd");
  const std::string b = dir.file("cis.grd");
  write_file(a, make_record("15.03.1950", 4, 2, {80, 85, 101, 0, -1, 122, 50, 60}));
  write_file(b,
             make_record("01.03.1950", 3, 1, {85, 30, 10}) + make_record("28.03.1950", 3, 1, {85, 33, 110}));
  // The archive: 70 from NIC (raw 90) everywhere, but an excluded source
  // (raw 60) at column 1439, row 2.
  std::string src = archive_record("15.03.1950", 90);
  set_archive_cell(src, 1439, 2, 60);
  write_file(dir.file("mosaic_blended.dat"), archive_record("15.03.1950", 70));
  write_file(dir.file("mosaic_blended.src"), src);

  auto s = make_state(1950, 1950);
  s->grd(make_entry(a, 40, 1438, 0, 4, 2));
  s->grd(make_entry(b, 50, 0, 0, 3, 1));
  s->bld(dir.file("mosaic_blended.dat"), dir.file("mosaic_blended.src"));

  EXPECT_EQ(s->counts->at(40, 1950), 6);
  EXPECT_EQ(s->counts->at(50, 1950), 6);
  EXPECT_EQ(s->counts->at(60, 1950), kCells - 7 - 1);

  worker_pool pool(4);
  s->store->finalise(s->nodata, pool);
  const std::vector<expected_cell> cells = {
      {1439, 1, 80, 1, 80, 80, 40},     {1440, 1, 85, 1, 85, 85, 40},
      {1, 1, 90, 3, 85, 101, 5},         // 101 + 85 + 85 = 271, mean 90
      {2, 1, 21, 3, 0, 33, 5},           // 0 + 30 + 33 = 63
      {3, 1, 55, 2, 10, 101, 50},        // 10 + 101 = 111, mean 55
      {4, 1, 70, 1, 70, 70, 60},         // the archive
      {1439, 2, 122, 0, 122, 122, 122},  // excluded in the archive, missing in the file
      {1440, 2, 70, 1, 70, 70, 60},      // 122 in the file is no observation: the archive fills it
      {1, 2, 50, 1, 50, 50, 40},        {2, 2, 60, 1, 60, 60, 40},
  };
  for (const expected_cell& e : cells) {
    const cell_stat& c = cell(*s, e.i, e.j, 3, 1950);
    SCOPED_TRACE("column " + std::to_string(e.i) + ", row " + std::to_string(e.j));
    EXPECT_EQ(c.mea, e.mea);
    EXPECT_EQ(c.num, e.num);
    EXPECT_EQ(c.min, e.min);
    EXPECT_EQ(c.max, e.max);
    EXPECT_EQ(c.src, e.src);
  }

  // The month of means as a byte-grid record is itself a regional grid file
  // of 1440 x 180: read back, it gives every filled cell its mean once and
  // leaves the empty one (nodata) empty.
  std::vector<int8_t> means;
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) means.push_back(static_cast<int8_t>(cell(*s, i, j, 3, 1950).mea));
  }
  const std::string mean_file = dir.file("ct_blended_mea.dat");
  write_file(mean_file, make_record("15.03.1950", kCols, kRows, means));
  auto back = make_state(1950, 1950);
  back->grd(make_entry(mean_file, 10, 0, 0, kCols, kRows));
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      const cell_stat& was = cell(*s, i, j, 3, 1950);
      const cell_stat& now = cell(*back, i, j, 3, 1950);
      ASSERT_EQ(now.num, was.num == 0 ? 0 : 1) << "column " << i << ", row " << j;
      if (was.num != 0) {
        ASSERT_EQ(now.mea, was.mea) << "column " << i << ", row " << j;
      }
    }
  }
  EXPECT_EQ(back->counts->at(10, 1950), kCells - 1);
}

}  // namespace
}  // namespace icecomp
