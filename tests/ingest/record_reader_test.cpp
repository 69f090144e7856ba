#include "ingest/record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/files.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::scratch_dir;
using testing::write_file;

// Record k of a file: every byte tells its record and position, so a record
// out of order, repeated, or pieced together from two reads shows.
std::string numbered_records(size_t count, size_t bytes) {
  std::string file;
  file.reserve(count * bytes);
  for (size_t k = 0; k < count; ++k)
    for (size_t i = 0; i < bytes; ++i) file.push_back(static_cast<char>((k * 131 + i * 7) % 251));
  return file;
}

struct reader_case {
  const char* what;
  size_t record_bytes;
  size_t records;
  size_t trailing;  // bytes of a record cut short at the end
};

// Every complete record comes back whole and in order, across the reads of
// both buffers and whatever the record size; a trailing part is dropped.
TEST(RecordReader, ReturnsEveryCompleteRecordInOrder) {
  const reader_case cases[] = {
      {"empty file", 100, 0, 0},
      {"only a part", 100, 0, 99},
      {"one record", 259572, 1, 0},
      {"regional records over several buffers", 259572, 70, 1000},
      {"small records", 12, 1000000, 5},
      {"records that fill a buffer exactly", 1 << 20, 9, 0},
      {"records larger than a buffer", (5 << 20) + 3, 3, 17},
  };
  for (const reader_case& c : cases) {
    scratch_dir dir;
    const std::string name = dir.file("records.grd");
    const std::string bytes = numbered_records(c.records, c.record_bytes);
    write_file(name, bytes + std::string(c.trailing, 'x'));
    in_file file;
    file.open(name, "regional grid file");
    record_reader reader(file, c.record_bytes);
    size_t k = 0;
    while (const unsigned char* rec = reader.next()) {
      ASSERT_LT(k, c.records) << c.what;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(rec), c.record_bytes),
                bytes.substr(k * c.record_bytes, c.record_bytes))
          << c.what << ", record " << k;
      ++k;
    }
    EXPECT_EQ(k, c.records) << c.what;
    EXPECT_EQ(reader.next(), nullptr) << c.what;  // stays at the end
  }
}

// A reader abandoned half-way (a fatal error in a record) goes without
// waiting for the rest of the file and leaves the file to be closed.
TEST(RecordReader, AbandonedHalfWay) {
  scratch_dir dir;
  const std::string name = dir.file("records.grd");
  write_file(name, numbered_records(100, 259572));
  in_file file;
  file.open(name, "regional grid file");
  {
    record_reader reader(file, 259572);
    for (int k = 0; k < 20; ++k) ASSERT_NE(reader.next(), nullptr);
  }
  file.close();
}

}  // namespace
}  // namespace icecomp
