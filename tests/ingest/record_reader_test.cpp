#include "ingest/record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files/files.h"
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

// Blocks of the stretch sizes the readers of a run use: every record once,
// in order, at most `most` at a time and never across two reads; a reader
// after it takes over its buffers (the first record lands where the last
// reader's did), and buffers left from larger records still serve.
TEST(RecordReader, BlocksOfLargeStretchesAndKeptBuffers) {
  scratch_dir dir;
  const std::string name = dir.file("records.grd");
  const size_t record_bytes = 40000;
  const std::string bytes = numbered_records(700, record_bytes);  // 28 MB: 1 MB, then 8 MB stretches
  write_file(name, bytes);
  record_reader::release_kept_buffers();  // none from other tests
  const unsigned char* first_buffer = nullptr;
  for (int round = 0; round < 2; ++round) {
    in_file file;
    file.open(name, "regional grid file");
    record_reader reader(file, record_bytes, size_t{8} << 20);
    size_t k = 0;
    size_t count = 0;
    while (const unsigned char* block = reader.next_block(100, count)) {
      ASSERT_GE(count, 1u);
      ASSERT_LE(count, 100u);
      if (k == 0 && round == 0) first_buffer = block;
      if (k == 0 && round == 1) {
        EXPECT_EQ(block, first_buffer);
      }
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(block), count * record_bytes),
                bytes.substr(k * record_bytes, count * record_bytes))
          << "records " << k << " + " << count;
      k += count;
    }
    EXPECT_EQ(k, 700u);
    EXPECT_EQ(count, 0u);
  }
  // Other records in a kept buffer.
  const std::string small = numbered_records(90000, 100);
  write_file(name, small);
  in_file file;
  file.open(name, "regional grid file");
  record_reader reader(file, 100, size_t{8} << 20);
  std::string read;
  size_t count = 0;
  for (const unsigned char* block; (block = reader.next_block(SIZE_MAX, count)) != nullptr;) {
    if (read.empty()) {
      EXPECT_EQ(block, first_buffer);
    }
    read.append(reinterpret_cast<const char*>(block), count * 100);
  }
  EXPECT_TRUE(read == small);
  record_reader::release_kept_buffers();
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
