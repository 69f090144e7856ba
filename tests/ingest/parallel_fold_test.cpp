// The readers fold months on several threads: the store, the counts, the
// console and the error that ends a run are those of a fold record by
// record in file order, whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid.h"
#include "base/source_table.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "ingest_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::archive_record;
using testing::expect_fatal;
using testing::make_entry;
using testing::make_record;
using testing::make_state;
using testing::progress_text;
using testing::scratch_dir;
using testing::set_archive_cell;
using testing::write_file;

constexpr int kThreads[] = {1, 2, 4, 7};

std::string two_digits(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// Everything the readers change, in one comparable text: the store's bytes,
// the counts of the codes used, and the console.
std::string outcome(const testing::ingest_pieces& s, const std::vector<int>& codes) {
  std::string text(reinterpret_cast<const char*>(s.store->data()),
                   static_cast<size_t>(s.store->element_count()) * sizeof(cell_stat));
  for (int code : codes) {
    for (int32_t yy = s.period.yy_start; yy <= s.period.yy_end; ++yy)
      text.append(" ").append(std::to_string(s.counts->at(code, yy)));
  }
  return text + s.con.captured();
}

// Records of many months in no order, months revisited and sources mixed,
// from two files: the same result on any number of threads, with the first
// source of a cell and the mixed code where a second one follows.
TEST(ParallelFold, RegionalFilesGiveTheSameStoreOnAnyNumberOfThreads) {
  scratch_dir dir;
  const std::string a = dir.file("a.grd");
  const std::string b = dir.file("b.grd");
  std::string bytes_a;
  std::string bytes_b;
  for (int k = 0; k < 900; ++k) {
    const int mm = (k * 7) % 12 + 1;
    const int yy = 1950 + (k / 5) % 3;
    const std::string date = two_digits(k % 28 + 1) + "." + two_digits(mm) + "." + std::to_string(yy);
    std::vector<int8_t> cells(60 * 40);
    for (size_t c = 0; c < cells.size(); ++c) cells[c] = static_cast<int8_t>((k * 13 + c * 7) % 120);
    bytes_a += make_record(date, 60, 40, cells);
    if (k % 3 == 0) bytes_b += make_record(date, 60, 40, cells);
  }
  write_file(a, bytes_a);
  write_file(b, bytes_b);
  std::string single;
  for (int threads : kThreads) {
    auto s = make_state(1950, 1952);
    s->pool = std::make_unique<worker_pool>(threads);
    EXPECT_EQ(s->grd(make_entry(a, 40, 1420, 10, 60, 40)), 900);  // wraps past column 1440
    EXPECT_EQ(s->grd(make_entry(b, 50, 1400, 30, 60, 40)), 300);
    const std::string result = outcome(*s, {40, 50, kMixedSourceCode});
    if (threads == 1) {
      single = result;
      EXPECT_EQ(testing::cell(*s, 1425, 20, 1, 1950).src, 40);  // a only
      EXPECT_EQ(testing::cell(*s, 1411, 31, 1, 1950).src, 50);  // b only
      EXPECT_EQ(testing::cell(*s, 1421, 41, 1, 1950).src, kMixedSourceCode);
    } else {
      EXPECT_TRUE(result == single) << threads << " threads";
    }
  }
}

// Records of one cell alternating between two months: the month that
// passes 32767 first in file order is named, and the progress lines end
// with its record, however the months are shared out; a bad date before
// that comes first.
TEST(ParallelFold, TheFirstFailureInFileOrderEndsTheRun) {
  struct failure_case {
    const char* what;
    int first_month;   // of the odd records; the even ones take month 5
    int lead_records;  // records of month 5 before the alternation
    int bad_date_at;   // 0: none
    int64_t record;    // the record named
    const char* where_tail;
  };
  const failure_case cases[] = {
      {"month 3 first", 3, 0, 0, 65535, " (date '15.03.1950'), cell (column 1, row 1)"},
      {"month 5 first", 3, 2, 0, 65534, " (date '15.05.1950'), cell (column 1, row 1)"},
      {"bad date first", 3, 0, 40000, 40000, " (date '15.0x.1950')"},
  };
  scratch_dir dir;
  const std::string name = dir.file("busy.grd");
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    std::string console = "\r\n";
    int64_t record = 0;
    auto add = [&](int mm) {
      ++record;
      const std::string date = record == c.bad_date_at ? "15.0x.1950" : "15." + two_digits(mm) + ".1950";
      bytes += make_record(date, 1, 1, {0});
      if (record < c.record || (record == c.record && c.bad_date_at == 0))
        console += progress_text(name, "1950-" + two_digits(mm) + "-15");
    };
    for (int k = 0; k < c.lead_records; ++k) add(5);
    for (int k = 0; k < 33000; ++k) {
      add(c.first_month);
      add(5);
    }
    write_file(name, bytes);
    for (int threads : kThreads) {
      auto s = make_state(1950, 1950);
      s->pool = std::make_unique<worker_pool>(threads);
      fatal_error e = expect_fatal([&] { s->grd(make_entry(name, 40, 0, 0, 1, 1)); });
      EXPECT_EQ(e.where(), name + ": record " + std::to_string(c.record) + c.where_tail) << threads;
      EXPECT_TRUE(s->con.captured() == console) << threads << " threads";
    }
  }
}

// Archive records of months revisited: the first record of a month fills
// its empty cells and later ones only what is still empty, on any number
// of threads; a source file that runs out ends the pairs where it does.
TEST(ParallelFold, ArchiveFillsTheSameCellsOnAnyNumberOfThreads) {
  scratch_dir dir;
  const std::string dat = dir.file("a.dat");
  const std::string src = dir.file("a.src");
  std::string conc;
  std::string sources;
  const int kRecords = 40;
  for (int k = 0; k < kRecords; ++k) {
    const int mm = (k * 5) % 12 + 1;
    std::string record = archive_record("15." + two_digits(mm) + ".1951", static_cast<char>(k < 12 ? -1 : k));
    for (int i = 1; i <= 1440; i += 9) set_archive_cell(record, i, (k * 3 + i) % 180 + 1, int8_t(k));
    conc += record;
    if (k < kRecords - 3) sources += archive_record("", static_cast<char>(10 + 10 * (k % 8)));
  }
  write_file(dat, conc);
  write_file(src, sources);
  std::string single;
  for (int threads : kThreads) {
    auto s = make_state(1951, 1951);
    s->pool = std::make_unique<worker_pool>(threads);
    s->bld(dat, src);
    const std::string result = outcome(*s, {10, 20, 30, 40, 50, 60, 70, 80});
    if (threads == 1) {
      single = result;
      // Record 13 (k = 12, month 1) fills what record 1 left empty.
      EXPECT_EQ(testing::cell(*s, 700, 90, 1, 1951).mea, 12);
    } else {
      EXPECT_TRUE(result == single) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace icecomp
