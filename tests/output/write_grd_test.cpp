#include "output/write_grd.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "output/grid_cut.h"
#include "output_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"
#include "threads/month_companion.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::make_state;
using testing::read_file;
using testing::scratch_dir;

constexpr size_t kRecord = 12 + 180 * 1442;  // 259572

constexpr std::array<int, 5> kKinds = {kind_mea, kind_num, kind_max, kind_min, kind_src};

// Byte of column i, row j (both 1-based) in month record k of a file.
uint8_t cell_byte(const std::string& file, size_t k, int i, int j) {
  return static_cast<uint8_t>(file[k * kRecord + 12 + size_t(j - 1) * 1442 + size_t(i - 1)]);
}

TEST(WriteGrd, RecordLayoutDateAndLineEnds) {
  scratch_dir dir;
  auto s = make_state(3, 1950, 4, 1950);
  s->finalise();
  const std::string name = dir.file("ct_mea.dat");
  s->grd(name, kind_mea);

  const std::string file = read_file(name);
  ASSERT_EQ(file.size(), 2 * kRecord);
  for (size_t k = 0; k < 2; ++k) {
    const std::string record = file.substr(k * kRecord, kRecord);
    EXPECT_EQ(record.substr(0, 12), k == 0 ? "15.03.1950\r\n" : "15.04.1950\r\n");
    for (int j = 0; j < 180; ++j) {
      const size_t row = 12 + size_t(j) * 1442;
      ASSERT_EQ(record.substr(row + 1440, 2), "\r\n") << "row " << j + 1;
      ASSERT_EQ(record.substr(row, 1440), std::string(1440, char(122))) << "row " << j + 1;
    }
  }
}

// A cell as the finalisation leaves it ({mea, num, min, max, src}) and the
// byte each kind writes.
struct cell_case {
  const char* what;
  cell_stat cell;
  std::array<int, 5> bytes;  // mea, num, max, min, src
};

TEST(WriteGrd, KindsWriteTheirComponent) {
  const std::vector<cell_case> cases = {
      {"mean of three", {83, 3, 80, 85, 40, 0}, {83, 3, 85, 80, 40}},
      {"mixed source", {101, 1, 101, 101, 5, 0}, {101, 1, 101, 101, 5}},
      {"zero observed", {0, 1, 0, 0, 30, 0}, {0, 1, 0, 0, 30}},
      {"count 255", {50, 255, 50, 50, 40, 0}, {50, 255, 50, 50, 40}},
      {"count 256 capped", {50, 256, 50, 50, 40, 0}, {50, 255, 50, 50, 40}},
      {"count 300 capped", {50, 300, 50, 50, 40, 0}, {50, 255, 50, 50, 40}},
      {"count 32767 capped", {50, 32767, 50, 50, 40, 0}, {50, 255, 50, 50, 40}},
      {"overflowed count capped", {50, -5, 50, 50, 40, 0}, {50, 255, 50, 50, 40}},
      {"16-bit mean narrowed", {300, 1, 0, 100, 10, 0}, {44, 1, 100, 0, 10}},
      {"negative 8-bit fields", {-1000, 2, -56, -128, -1, 0}, {24, 2, 128, 200, 255}},
  };
  scratch_dir dir;
  auto s = make_state(6, 1960, 6, 1960);
  s->finalise();
  // Each case in its own cell, spread over rows and columns.
  auto column = [](size_t c) { return int(c * 131 % 1440) + 1; };
  auto row = [](size_t c) { return int(c * 17 % 180) + 1; };
  for (size_t c = 0; c < cases.size(); ++c) s->store->at(column(c), row(c), 6, 1960) = cases[c].cell;

  for (int kind : kKinds) {
    std::string leaf = std::to_string(kind);
    leaf += ".dat";
    const std::string name = dir.file(leaf);
    s->grd(name, kind);
    const std::string file = read_file(name);
    ASSERT_EQ(file.size(), kRecord);
    for (size_t c = 0; c < cases.size(); ++c) {
      EXPECT_EQ(cell_byte(file, 0, column(c), row(c)), cases[c].bytes[size_t(kind)])
          << cases[c].what << ", kind " << kind;
    }
    // An untouched cell is empty: nodata, or a count of 0.
    EXPECT_EQ(cell_byte(file, 0, 1440, 180), kind == kind_num ? 0 : 122) << "kind " << kind;
  }
}

TEST(WriteGrd, EmptyCellsCarryNarrowedNodata) {
  const std::vector<std::pair<int16_t, int>> cases = {{122, 122}, {200, 200}, {-1000, 24}, {-1, 255}};
  for (auto [nodata, byte] : cases) {
    scratch_dir dir;
    auto s = make_state(1, 1970, 1, 1970, nodata);
    s->finalise();
    for (int kind : kKinds) {
      const std::string name = dir.file("k.dat");
      s->grd(name, kind);
      const std::string file = read_file(name);
      ASSERT_EQ(file.size(), kRecord);
      EXPECT_EQ(cell_byte(file, 0, 700, 90), kind == kind_num ? 0 : byte)
          << "nodata " << nodata << ", kind " << kind;
    }
  }
}

struct period_case {
  const char* what;
  int mm_start, yy_start, mm_end, yy_end;
  std::vector<std::string> dates;
};

TEST(WriteGrd, PeriodsSelectTheirMonths) {
  const std::vector<period_case> cases = {
      {"within a year", 3, 1950, 5, 1950, {"15.03.1950", "15.04.1950", "15.05.1950"}},
      {"across a year end",
       10,
       1950,
       3,
       1951,
       {"15.10.1950", "15.11.1950", "15.12.1950", "15.01.1951", "15.02.1951", "15.03.1951"}},
      {"single month", 12, 1950, 12, 1950, {"15.12.1950"}},
      {"inverted months", 5, 1950, 3, 1950, {}},
      {"inverted years", 1, 1951, 12, 1950, {}},
  };
  for (const period_case& c : cases) {
    scratch_dir dir;
    auto s = make_state(c.mm_start, c.yy_start, c.mm_end, c.yy_end);
    // Mark each month's slice so a record shows which slice it came from.
    for (int32_t yy = c.yy_start; yy <= c.yy_end; ++yy) {
      for (int mm = 1; mm <= 12; ++mm)
        s->store->at(2, 1, mm, yy) = cell_stat{int16_t(mm * 10 + yy % 10), 1, 0, 0, 40, 0};
    }
    s->finalise();
    const std::string name = dir.file("p.dat");
    testing::write_file(name, std::string(3 * kRecord + 17, 'x'));  // an older, longer file
    s->grd(name, kind_mea);
    const std::string file = read_file(name);
    ASSERT_EQ(file.size(), c.dates.size() * kRecord) << c.what;
    for (size_t k = 0; k < c.dates.size(); ++k) {
      EXPECT_EQ(file.substr(k * kRecord, 10), c.dates[k]) << c.what;
      const int mm = std::stoi(c.dates[k].substr(3, 2));
      const int yy = std::stoi(c.dates[k].substr(6, 4));
      EXPECT_EQ(cell_byte(file, k, 2, 1), mm * 10 + yy % 10) << c.what << " " << c.dates[k];
    }
  }
}

// Months are cut out of the store in batches by several threads while the
// previous batch is written: every record must still be its own month's,
// in order, whatever the threads and however the last batch is cut short.
TEST(WriteGrd, LongPeriodsComeOutInOrderOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 5}) {
    for (int32_t last_year : {1951, 1953}) {  // 22 and 46 months
      scratch_dir dir;
      auto s = make_state(3, 1950, 12, last_year, 122, threads);
      for (int32_t yy = 1950; yy <= last_year; ++yy) {
        for (int mm = 1; mm <= 12; ++mm) {
          s->store->at(1, 1, mm, yy) = cell_stat{int16_t(mm), 1, 0, 0, 40, 0};
          s->store->at(1440, 180, mm, yy) = cell_stat{int16_t(yy - 1900), 1, 0, 0, 40, 0};
        }
      }
      s->finalise();
      const std::string name = dir.file("long_mea.dat");
      s->grd(name, kind_mea);
      const std::string file = read_file(name);
      const size_t months = size_t(last_year - 1950) * 12 + 10;
      ASSERT_EQ(file.size(), months * kRecord) << threads << " threads";
      size_t k = 0;
      for (int32_t yy = 1950; yy <= last_year; ++yy) {
        for (int mm = yy == 1950 ? 3 : 1; mm <= 12; ++mm, ++k) {
          char date[24];
          std::snprintf(date, sizeof date, "15.%02d.%04d", mm, yy);
          ASSERT_EQ(file.substr(k * kRecord, 10), date) << threads << " threads, record " << k;
          ASSERT_EQ(cell_byte(file, k, 1, 1), mm) << date;
          ASSERT_EQ(cell_byte(file, k, 1440, 180), yy - 1900) << date;
          ASSERT_EQ(cell_byte(file, k, 700, 90), 122) << date;
        }
      }
    }
  }
}

// A write that fails while the next batch is being cut ends the run
// cleanly, on one thread or several.
TEST(WriteGrd, FailedWriteWithABatchInFlight) {
  for (int threads : {1, 4}) {
    scratch_dir dir;
    auto s = make_state(1, 1950, 12, 1953, 122, threads);
    s->finalise();
    const std::string full = dir.file("full_num.dat");
    testing::faulty_file_system fs;
    fs.fail_write_after(full, 5 * kRecord + 100);
    fatal_error e = expect_fatal([&] { s->grd(full, kind_num, fs); });
    EXPECT_EQ(e.where(), "byte-grid composite file");
    EXPECT_EQ(e.message(), "Error writing file '" + full + "': No space left on device");
    // What was written before the failure stays.
    EXPECT_EQ(read_file(full).size(), 5 * kRecord + 100);
    // The pool is idle again and the pieces usable.
    s->grd(dir.file("after_num.dat"), kind_num);
    EXPECT_EQ(read_file(dir.file("after_num.dat")).size(), 48 * kRecord);
  }
}

// Each record goes to the file in whole writes, however few bytes each
// call takes.
TEST(WriteGrd, ShortWritesAreCompleted) {
  scratch_dir dir;
  auto s = make_state(3, 1950, 4, 1950);
  s->store->at(9, 9, 4, 1950) = cell_stat{77, 1, 77, 77, 40, 0};
  s->finalise();
  s->grd(dir.file("whole_mea.dat"), kind_mea);
  testing::faulty_file_system fs;
  const std::string name = dir.file("short_mea.dat");
  fs.short_writes(name, 4093);
  s->grd(name, kind_mea, fs);
  EXPECT_GT(fs.write_calls(name), int(2 * kRecord / 4093));
  EXPECT_EQ(read_file(name), read_file(dir.file("whole_mea.dat")));
}

TEST(WriteGrd, YearBeyondFourDigitsShowsAsterisks) {
  scratch_dir dir;
  auto s = make_state(7, 10000, 7, 10000);
  s->finalise();
  s->grd(dir.file("y.dat"), kind_src);
  EXPECT_EQ(read_file(dir.file("y.dat")).substr(0, 12), "15.07.****\r\n");
}

TEST(WriteGrd, FailuresEndTheRunNamingTheFile) {
  scratch_dir dir;
  auto s = make_state(1, 1980, 1, 1980);
  s->finalise();

  const std::string full = dir.file("full_mea.dat");
  testing::faulty_file_system fs;
  fs.fail_write_after(full, 0);
  fatal_error e = expect_fatal([&] { s->grd(full, kind_mea, fs); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "byte-grid composite file");
  EXPECT_NE(e.message().find("'" + full + "'"), std::string::npos) << e.message();

  const std::string missing = dir.file("no/such/folder_mea.dat");
  e = expect_fatal([&] { s->grd(missing, kind_mea); });
  EXPECT_EQ(e.message(), "File '" + missing + "' does not exist");

  // A kind outside 0..4 has no component: nothing is written.
  e = expect_fatal([&] { s->grd(dir.file("odd.dat"), 5); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "byte-grid composite file");
  EXPECT_EQ(read_file(dir.file("odd.dat")), "");
}

}  // namespace
}  // namespace icecomp

namespace icecomp {
namespace {

// The vector cut gives the plain cut's bytes for every kind of field value,
// also where a row's length is no multiple of its step.
TEST(GridCut, VectorCutMatchesThePlainOne) {
  const int16_t wide[] = {0, 1, 100, 101, 122, 255, 256, 257, 999, 32767, -1, -2, -128, -999, -32768};
  const int8_t narrow[] = {0, 1, 100, 101, 110, 122, 127, -1, -128, 25};
  std::vector<cell_stat> cells;
  for (int16_t mea : wide) {
    for (int16_t num : wide) {
      const size_t k = cells.size();
      cells.push_back(cell_stat{mea, num, narrow[k % 10], narrow[(k / 10) % 10], narrow[(k / 3) % 10], 0});
    }
  }
  for (int n : {int(cells.size()), 1440, 16, 15, 1}) {
    std::array<std::vector<uint8_t>, 5> vector_bytes, plain_bytes;
    kind_rows vector_rows{}, plain_rows{};
    for (size_t kind = 0; kind < 5; ++kind) {
      vector_bytes[kind].assign(static_cast<size_t>(n), 0xAA);
      plain_bytes[kind].assign(static_cast<size_t>(n), 0x55);
      vector_rows[kind] = vector_bytes[kind].data();
      plain_rows[kind] = plain_bytes[kind].data();
    }
    std::vector<cell_stat> row(static_cast<size_t>(n));
    for (size_t i = 0; i < row.size(); ++i) row[i] = cells[i % cells.size()];
    cut_grid_bytes(row.data(), n, vector_rows);
    cut_grid_bytes_plain(row.data(), n, plain_rows);
    for (size_t kind = 0; kind < 5; ++kind) EXPECT_EQ(vector_bytes[kind], plain_bytes[kind]) << n << " cells";
  }
  // The plain cut itself: count capped at 255, the others their low byte.
  uint8_t out[5];
  const kind_rows one = {&out[0], &out[1], &out[2], &out[3], &out[4]};
  const cell_stat c{-999, 300, -5, 101, 90, 0};
  cut_grid_bytes_plain(&c, 1, one);
  EXPECT_EQ(out[kind_mea], 25);
  EXPECT_EQ(out[kind_num], 255);
  EXPECT_EQ(out[kind_max], 101);
  EXPECT_EQ(out[kind_min], 251);
  EXPECT_EQ(out[kind_src], 90);
}

// The five files written in one pass are those written one by one, on any
// number of threads, and a kind without a file is left out.
TEST(WriteGrids, OnePassGivesTheFilesOfSeparatePasses) {
  for (int threads : {1, 2, 5}) {
    scratch_dir dir;
    auto s = make_state(2, 1950, 6, 1951, 122, threads);  // 17 months: three batches
    for (int mm = 1; mm <= 12; ++mm) {
      for (int i = 1; i <= 1440; i += 37) {
        s->store->at(i, (i * mm) % 180 + 1, mm, 1950) =
            cell_stat{int16_t(i * mm), int16_t(1 + (i * mm) % 300), int8_t(mm), int8_t(i % 101), 40, 0};
        s->store->at(i, 181 - (i % 180 + 1), mm, 1951) = cell_stat{int16_t(mm * 9), 1, 0, 100, 10, 0};
      }
    }
    s->finalise();
    grid_files files{};
    std::array<out_file, 5> opened;
    for (int kind : kKinds) {
      if (kind == kind_max) continue;
      s->grd(dir.file("one_" + std::to_string(kind) + ".dat"), kind);
      opened[size_t(kind)].open(dir.file("all_" + std::to_string(kind) + ".dat"), "byte-grid composite file");
      files[size_t(kind)] = &opened[size_t(kind)];
    }
    write_grids(files, *s->store, s->months(), *s->pool);
    for (int kind : kKinds) {
      if (kind == kind_max) continue;
      opened[size_t(kind)].close();
      EXPECT_EQ(read_file(dir.file("all_" + std::to_string(kind) + ".dat")),
                read_file(dir.file("one_" + std::to_string(kind) + ".dat")))
          << "kind " << kind << ", " << threads << " threads";
    }
    EXPECT_FALSE(testing::file_exists(dir.file("all_2.dat")));
  }
}

// A companion that records what the pass asks of it: each month's set and
// place, and the batches handed over.
class recording_companion : public month_companion {
 public:
  explicit recording_companion(size_t months) : prepared_(months) {}
  void begin(size_t batch_months, size_t sets) override {
    batch_ = batch_months;
    sets_ = sets;
  }
  void prepare(size_t month, size_t set, size_t slot) override {
    // The place a month is given is its batch's set, its place in the batch.
    if (set != month / batch_ % sets_ || slot != month % batch_) misplaced_++;
    prepared_[month]++;
  }
  void hand_over(size_t first, size_t count, size_t set) override {
    if (first != handed_ || set != first / batch_ % sets_) misplaced_++;
    for (size_t m = first; m < first + count; ++m) unprepared_ += prepared_[m] != 1;
    handed_ = first + count;
  }

  size_t batch_ = 0, sets_ = 0, handed_ = 0;
  std::vector<std::atomic<int>> prepared_;
  std::atomic<int> misplaced_{0};
  int unprepared_ = 0;
};

// A companion rides along the pass: each month is prepared once, in its
// batch's set, before that batch is handed over, the batches come in
// order, and the files are what they are without it.
TEST(WriteGrids, CompanionPreparesEveryMonthBeforeItsBatchIsHandedOver) {
  for (int threads : {1, 2, 5}) {
    scratch_dir dir;
    auto s = make_state(2, 1950, 6, 1952, 122, threads);  // 29 months: four batches
    for (int i = 1; i <= 1440; i += 41)
      s->store->at(i, i % 180 + 1, 3, 1951) = cell_stat{int16_t(i), 2, 1, 90, 10, 0};
    s->finalise();
    s->grd(dir.file("alone.dat"), kind_mea);
    out_file with;
    with.open(dir.file("with.dat"), "byte-grid composite file");
    grid_files files{};
    files[kind_mea] = &with;
    recording_companion companion(s->months().size());
    write_grids(files, *s->store, s->months(), *s->pool, &companion);
    with.close();
    EXPECT_EQ(read_file(dir.file("with.dat")), read_file(dir.file("alone.dat"))) << threads << " threads";
    EXPECT_GE(companion.sets_, 2u);
    EXPECT_EQ(companion.handed_, s->months().size()) << threads << " threads";
    EXPECT_EQ(companion.misplaced_.load(), 0) << threads << " threads";
    EXPECT_EQ(companion.unprepared_, 0) << threads << " threads";
  }
}

}  // namespace
}  // namespace icecomp
