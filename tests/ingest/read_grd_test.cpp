// Regional grid ingestion: window placement, accumulation and the source
// rule, counters, the year filter, damaged and unordered files, console and
// run-log bytes, and the errors that end a run.
#include "ingest/read_grd.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/grid.h"
#include "ingest_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::backspaces;
using testing::cell;
using testing::expect_fatal;
using testing::make_entry;
using testing::make_record;
using testing::make_state;
using testing::progress_text;
using testing::scratch_dir;
using testing::write_file;

// Number of cells of a month slice that hold an observation.
int count_filled(const testing::ingest_pieces& s, int mm, int32_t yy) {
  // Counts cells, not observations: a cell that took several values still adds 1, so the result
  // can be smaller than the counter of the same month.
  int n = 0;
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) n += cell(s, i, j, mm, yy).num != 0;
  }
  return n;
}

// During ingestion mea holds the running sum of the observations, not their mean, so callers pass
// sums: 30 and 31 in one cell are expected as 61.
void expect_cell(const testing::ingest_pieces& s, int i, int j, int mm, int32_t yy, int mea, int num, int min,
                 int max, int src) {
  const cell_stat& c = cell(s, i, j, mm, yy);
  EXPECT_EQ(c.mea, mea) << "column " << i << ", row " << j;
  EXPECT_EQ(c.num, num) << "column " << i << ", row " << j;
  EXPECT_EQ(c.min, min) << "column " << i << ", row " << j;
  EXPECT_EQ(c.max, max) << "column " << i << ", row " << j;
  EXPECT_EQ(c.src, src) << "column " << i << ", row " << j;
}

// Reads the entries and returns the run log's grid count lines for them.
std::string read_with_log(testing::ingest_pieces& s, const std::vector<ctl_entry>& entries) {
  std::string log;
  // s.grd() does the reading and returns the number of records taken, so building the log also
  // fills the store, in the order of the entries.
  for (const ctl_entry& e : entries) log += grid_count_line(e.fname, s.grd(e)) + "\r\n";
  return log;
}

// The offsets count from 0, while cells count from 1: col0 = 1400 makes column 1401 the first one
// of the window.
struct placement_case {
  const char* what;
  int32_t col0, row0, ncol, nrow;
};

TEST(ReadGrd, WindowPlacementWrapsColumnsAndDropsRows) {
  const std::vector<placement_case> cases = {
      {"wrap past column 1440", 1400, 0, 100, 2},    {"clipped past row 180", 0, 170, 5, 20},
      {"last row lands on row 180", 10, 175, 3, 5},  {"widest wrap", 1439, 179, 1440, 1},
      {"a whole byte-grid record", 0, 0, 1440, 180}, {"one cell", 700, 90, 1, 1},
  };
  scratch_dir dir;
  for (const placement_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = make_state(1950, 1950);
    // File cell (i, j), 1-based, holds (7 i + 3 j) mod 101: always accepted.
    std::vector<int8_t> cells;
    // Built independently of the reader from the placement rule alone. Cells absent from the map
    // must stay empty.
    std::map<std::pair<int, int>, int> expected;  // composite (column, row) -> value
    // Here i is the file row and j the file column, the reverse of the loops further down, where i
    // is the column as in cell(). The cells are stored row by row.
    for (int i = 1; i <= c.nrow; ++i) {
      for (int j = 1; j <= c.ncol; ++j) {
        const int v = (7 * i + 3 * j) % 101;
        cells.push_back(static_cast<int8_t>(v));
        // Columns wrap: with col0 = 1400, file column 40 lands on 1440 and file column 41 on 1441
        // - 1440 = 1.
        const int column = c.col0 + j <= 1440 ? c.col0 + j : c.col0 + j - 1440;
        // Rows do not wrap. With row0 = 170 and 20 rows, file rows 11..20 fall beyond 180 and are
        // dropped, which leaves 10 x 5 = 50 cells.
        if (c.row0 + i <= 180) expected[{column, c.row0 + i}] = v;
      }
    }
    const std::string name = dir.file("window.grd");
    write_file(name, make_record("15.03.1950", c.ncol, c.nrow, cells));
    s->grd(make_entry(name, 40, c.col0, c.row0, c.ncol, c.nrow));

    for (int j = 1; j <= kRows; ++j) {
      for (int i = 1; i <= kCols; ++i) {
        auto it = expected.find({i, j});
        const cell_stat& e = cell(*s, i, j, 3, 1950);
        if (it == expected.end()) {
          // ASSERT stops at the first wrong cell; with EXPECT, one misplaced window could print a
          // message for every cell of the grid.
          ASSERT_EQ(e.num, 0) << "column " << i << ", row " << j;
        } else {
          ASSERT_EQ(e.num, 1) << "column " << i << ", row " << j;
          ASSERT_EQ(e.mea, it->second) << "column " << i << ", row " << j;
          ASSERT_EQ(e.min, it->second);
          ASSERT_EQ(e.max, it->second);
          ASSERT_EQ(e.src, 40);
        }
      }
    }
    // The counter takes in only cells that landed on the grid, so the clipped window adds 50, not
    // the 100 cells present in the file.
    EXPECT_EQ(s->counts->at(40, 1950), static_cast<int32_t>(expected.size()));
  }
}

TEST(ReadGrd, WindowsBeyondTheLimitsNeverLeaveTheGrid) {
  // The control list never hands these over; if one came, it must still
  // write only inside the grid, and count only what it wrote.
  const std::vector<placement_case> cases = {
      {"negative column offset", -5, 0, 10, 1},
      {"column offset past the grid", 1500, 0, 10, 1},
      {"wider than the grid", 0, 0, 2000, 1},
      {"negative row offset", 0, -3, 2, 5},
      {"rows far past the grid", 0, 5000, 2, 3},
      {"negative width", 0, 0, -1, 2},
      {"no rows", 0, 0, 5, 0},
  };
  scratch_dir dir;
  for (const placement_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = make_state(1950, 1950);
    // A record is the 10-character date, two line-end bytes and then ncol + 2 bytes per row. Width
    // -1 with two rows gives 12 + 2 x 1 = 14 bytes; the outer max keeps the size from dropping
    // below 12.
    const int64_t size = 12 + std::max<int64_t>(0, int64_t{c.ncol} + 2) * std::max(0, c.nrow);
    std::string bytes = "15.03.1950\r\n";
    // Fills the rest with 7, row ends included. As 7 is an accepted value, any byte put in a wrong
    // place would become an observation.
    bytes.resize(static_cast<size_t>(size), 7);
    const std::string name = dir.file("odd.grd");
    write_file(name, bytes + bytes);
    const std::string log = read_with_log(*s, {make_entry(name, 40, c.col0, c.row0, c.ncol, c.nrow)});
    // Both records count as read even when the window puts nothing on the grid.
    EXPECT_EQ(log, grid_count_line(name, 2) + "\r\n");
    // The two records are alike and hit the same cells, so the counter must be twice the cells
    // filled. A cell written twice by one record, or a dropped cell that was counted, would break
    // the equality.
    EXPECT_EQ(s->counts->at(40, 1950), 2 * count_filled(*s, 3, 1950));
  }
}

TEST(ReadGrd, WrappedWindowSplitsAtTheDateLine) {
  scratch_dir dir;
  auto s = make_state(1950, 1950);
  std::vector<int8_t> cells;
  // Each value is its own file column, so a composite cell shows directly which file column
  // reached it.
  for (int j = 1; j <= 100; ++j) cells.push_back(static_cast<int8_t>(j));
  const std::string name = dir.file("wrap.grd");
  write_file(name, make_record("15.03.1950", 100, 1, cells));
  s->grd(make_entry(name, 40, 1400, 0, 100, 1));
  EXPECT_EQ(cell(*s, 1401, 1, 3, 1950).mea, 1);
  EXPECT_EQ(cell(*s, 1440, 1, 3, 1950).mea, 40);
  EXPECT_EQ(cell(*s, 1, 1, 3, 1950).mea, 41);
  EXPECT_EQ(cell(*s, 60, 1, 3, 1950).mea, 100);
  // Columns 61 and 1400 are the neighbours just outside the two parts of the window, where a split
  // that is off by one would show.
  EXPECT_EQ(cell(*s, 61, 1, 3, 1950).num, 0);
  EXPECT_EQ(cell(*s, 1400, 1, 3, 1950).num, 0);
  EXPECT_EQ(count_filled(*s, 3, 1950), 100);
}

TEST(ReadGrd, ScreeningKeepsMissingCellsMissingForEveryNodata) {
  // Raw bytes of one row, and what each nodata makes of them (-1: nothing).
  const std::vector<int8_t> raw = {0, 50, 100, 101, 105, 110, 111, 122, 127, -1, -128};
  struct nodata_case {
    int16_t nodata;
    std::vector<int> taken;
  };
  // The lists run parallel to the raw bytes. Nodata 50 removes the genuine value 50, while 200 and
  // -1000 equal no 8-bit value and so remove nothing more.
  const std::vector<nodata_case> cases = {
      {122, {0, 50, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
      {50, {0, -1, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
      {101, {0, 50, 100, -1, -1, -1, -1, -1, -1, -1, -1}},
      // Inside 102..110 the missing cells, in the window and outside it, stay
      // missing: no observation of 101 appears anywhere.
      {105, {0, 50, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
      {-1, {0, 50, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
      {200, {0, 50, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
      {-1000, {0, 50, 100, 101, 101, 101, -1, -1, -1, -1, -1}},
  };
  scratch_dir dir;
  const std::string name = dir.file("screen.grd");
  write_file(name, make_record("15.06.1950", static_cast<int>(raw.size()), 1, raw));
  for (const nodata_case& c : cases) {
    SCOPED_TRACE("nodata " + std::to_string(c.nodata));
    auto s = make_state(1950, 1950, c.nodata);
    // Offsets 20 and 9 put the eleven bytes in columns 21..31 of row 10, with empty cells on every
    // side.
    s->grd(make_entry(name, 30, 20, 9, static_cast<int>(raw.size()), 1));
    int filled = 0;
    for (size_t k = 0; k < raw.size(); ++k) {
      const cell_stat& e = cell(*s, 21 + static_cast<int>(k), 10, 6, 1950);
      if (c.taken[k] < 0) {
        EXPECT_EQ(e.num, 0) << "raw byte " << int{raw[k]};
        // An empty cell keeps nodata narrowed to 8 bits as its source: 200 is stored as -56 and
        // -1000 as 24.
        EXPECT_EQ(e.src, static_cast<int8_t>(c.nodata));
      } else {
        EXPECT_EQ(e.num, 1) << "raw byte " << int{raw[k]};
        EXPECT_EQ(e.mea, c.taken[k]) << "raw byte " << int{raw[k]};
        ++filled;
      }
    }
    EXPECT_EQ(count_filled(*s, 6, 1950), filled);
    EXPECT_EQ(s->counts->at(30, 1950), filled);
  }
}

TEST(ReadGrd, SourceRuleAcrossEntriesAndCounters) {
  scratch_dir dir;
  auto s = make_state(1950, 1950);
  // Writes a one-row file as wide as its list of values and returns the path, so that each entry
  // below can state its file and window together.
  auto one_row = [&](const std::string& file, std::vector<int8_t> values) {
    write_file(dir.file(file), make_record("15.03.1950", static_cast<int>(values.size()), 1, values));
    return dir.file(file);
  };
  // Columns 1..3 from code 40, 2..4 from code 50, 3..5 from code 40, 5 from code 40.
  s->grd(make_entry(one_row("a.grd", {30, 30, 30}), 40, 0, 0, 3, 1));
  // Reading order matters from here on: columns 2 and 3 already hold source 40, so the arrival of
  // 50 turns their source into the mixed code 5.
  s->grd(make_entry(one_row("b.grd", {31, 31, 31}), 50, 1, 0, 3, 1));
  s->grd(make_entry(one_row("c.grd", {33, 33, 33}), 40, 2, 0, 3, 1));
  s->grd(make_entry(one_row("d.grd", {35}), 40, 4, 0, 1, 1));

  // The arguments after the year are sum, count, minimum, maximum and source. Column 3 collects 30
  // + 31 + 33 = 94 from three files.
  expect_cell(*s, 1, 1, 3, 1950, 30, 1, 30, 30, 40);
  expect_cell(*s, 2, 1, 3, 1950, 61, 2, 30, 31, 5);
  expect_cell(*s, 3, 1, 3, 1950, 94, 3, 30, 33, 5);  // 40, 50, then 40 again: stays mixed
  expect_cell(*s, 4, 1, 3, 1950, 64, 2, 31, 33, 5);
  expect_cell(*s, 5, 1, 3, 1950, 68, 2, 33, 35, 40);  // the same code twice
  // An untouched cell starts with minimum 110 and maximum 0, the reverse of a real range, so the
  // first accepted value can replace both.
  expect_cell(*s, 6, 1, 3, 1950, 0, 0, 110, 0, 122);
  // Entries a, c and d carry code 40 and add 3 + 3 + 1 = 7 observations; entry b adds 3 under code
  // 50.
  EXPECT_EQ(s->counts->at(40, 1950), 7);
  EXPECT_EQ(s->counts->at(50, 1950), 3);
  EXPECT_EQ(s->counts->at(5, 1950), 0);  // counted under the entry's code, not the cell's

  // Two records of one month in one file: both fold in, the source stays.
  const std::string twice = dir.file("twice.grd");
  write_file(twice, make_record("15.03.1950", 1, 1, {0}) + make_record("20.03.1950", 1, 1, {12}));
  s->grd(make_entry(twice, 50, 9, 0, 1, 1));
  expect_cell(*s, 10, 1, 3, 1950, 12, 2, 0, 12, 50);
  // The 3 from entry b and the 2 records just read; the counter adds observations, though both
  // fell into one cell.
  EXPECT_EQ(s->counts->at(50, 1950), 5);
}

TEST(ReadGrd, CountsOutsideTheCounterTableAreDropped) {
  scratch_dir dir;
  const std::string name = dir.file("odd.grd");
  write_file(name, make_record("15.01.1849", 2, 1, {7, 8}) + make_record("15.01.1850", 2, 1, {7, 8}));

  auto s = make_state(1849, 1850);
  ctl_entry odd_code = make_entry(name, -3, 0, 0, 2, 1);
  // Without the lower first year, the entry's own filter could reject the 1849 record before the
  // counters come into play.
  odd_code.yy_first = 1849;
  s->grd(odd_code);
  expect_cell(*s, 1, 1, 1, 1850, 7, 1, 7, 7, -3);  // stored with its code
  ctl_entry early = make_entry(name, 40, 4, 0, 2, 1);
  early.yy_first = 1849;
  s->grd(early);
  expect_cell(*s, 5, 1, 1, 1849, 7, 1, 7, 7, 40);  // stored, though 1849 has no counters
  int64_t total = 0;
  for (int code = 0; code < kCounterCodes; ++code)
    total += s->counts->sum(code, kCounterFirstYear, kCounterLastYear);
  // Eight observations were stored. The four with code -3 have no counter row and the two of code
  // 40 in 1849 have no counter year, which leaves two.
  EXPECT_EQ(total, 2);  // only code 40 in 1850
  EXPECT_EQ(s->counts->at(40, 1850), 2);
}

TEST(ReadGrd, YearFilterUsesPeriodAndEntryYearsOnly) {
  struct filter_case {
    int32_t yy_first, yy_last;
    std::vector<int32_t> taken;
  };
  // The taken years are those inside both ranges. The period here is 1950..1951, so 1952..1960
  // leaves none, and the reversed range 1951..1950 is simply empty and not an error.
  const std::vector<filter_case> cases = {
      {1901, 2020, {1950, 1951}}, {1951, 1960, {1951}}, {1900, 1950, {1950}},
      {1952, 1960, {}},           {1951, 1950, {}},
  };
  scratch_dir dir;
  const std::string name = dir.file("years.grd");
  // January of every year: the filter does not look at mm_start.
  write_file(name, make_record("15.01.1949", 1, 1, {1}) + make_record("15.01.1950", 1, 1, {2}) +
                       make_record("15.01.1951", 1, 1, {3}) + make_record("15.01.1952", 1, 1, {4}));
  for (const filter_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.yy_first) + ".." + std::to_string(c.yy_last));
    auto s = make_state(1950, 1951);
    // A start month of June would drop each of these January records if the filter looked at
    // months.
    s->period.mm_start = 6;
    ctl_entry e = make_entry(name, 40, 0, 0, 1, 1);
    e.yy_first = c.yy_first;
    e.yy_last = c.yy_last;
    const std::string log = read_with_log(*s, {e});

    std::string console = "\r\n";
    for (int32_t yy : {1950, 1951}) {
      const bool taken = std::find(c.taken.begin(), c.taken.end(), yy) != c.taken.end();
      EXPECT_EQ(cell(*s, 1, 1, 1, yy).num, taken ? 1 : 0) << yy;
      EXPECT_EQ(s->counts->at(40, yy), taken ? 1 : 0) << yy;
      if (taken) console += progress_text(name, std::to_string(yy) + "-01-15");
    }
    EXPECT_EQ(s->con.captured(), console);
    // The logged number covers records taken, not records present: all four are in the file, yet
    // at most two are counted.
    EXPECT_EQ(log, grid_count_line(name, static_cast<int32_t>(c.taken.size())) + "\r\n");
  }
}

TEST(ReadGrd, RecordCutShortAtTheEndIsNotUsed) {
  scratch_dir dir;
  const std::string whole = make_record("15.02.1950", 3, 2, {1, 2, 3, 4, 5, 6});
  const std::string last = make_record("15.04.1950", 3, 2, {7, 8, 9, 10, 11, 12});
  // The cuts leave one byte, the bare date, the date with its line end but no cells, and a record
  // that lacks only its last byte.
  for (size_t cut : {size_t{1}, size_t{10}, size_t{12}, last.size() - 1}) {
    SCOPED_TRACE("last record cut to " + std::to_string(cut) + " bytes");
    auto s = make_state(1950, 1950);
    const std::string name = dir.file("cut.grd");
    write_file(name, whole + whole + last.substr(0, cut));
    const std::string log = read_with_log(*s, {make_entry(name, 40, 0, 0, 3, 2)});
    // The two whole records share a month, so each of the six cells holds two observations and the
    // counter reaches 12; April must show no trace of the cut record.
    EXPECT_EQ(cell(*s, 1, 1, 2, 1950).num, 2);
    EXPECT_EQ(count_filled(*s, 2, 1950), 6);
    EXPECT_EQ(count_filled(*s, 4, 1950), 0);
    EXPECT_EQ(s->counts->at(40, 1950), 12);
    EXPECT_EQ(log, grid_count_line(name, 2) + "\r\n");
  }
}

TEST(ReadGrd, ManySmallRecordsAreAllRead) {
  // 100001 records of one cell and a last one cut short: far more than one
  // buffer fill, and the fills do not end on a record boundary.
  scratch_dir dir;
  const std::string name = dir.file("small.grd");
  std::string bytes;
  // Cycling through the months keeps every cell below the 32767 limit: no month gets more than
  // 8334 records, whereas 100001 in one month would end the run.
  for (int k = 0; k < 100001; ++k) {
    // The month is k mod 12 + 1, with a zero in front up to September. The value switches between
    // 0 and 1 every twelve records, so a lost or repeated record can show in the sum.
    bytes += make_record("15." + std::string(k % 12 < 9 ? "0" : "") + std::to_string(k % 12 + 1) + ".1950", 1,
                         1, {static_cast<int8_t>(k / 12 % 2)});
  }
  // Only the date and its line end, without the cell: the read must end here quietly and not add
  // to January.
  bytes += "15.01.1950\r\n";
  write_file(name, bytes);
  auto s = make_state(1950, 1950);
  const std::string log = read_with_log(*s, {make_entry(name, 40, 0, 0, 1, 1)});
  EXPECT_EQ(log, grid_count_line(name, 100001) + "\r\n");
  EXPECT_EQ(s->counts->at(40, 1950), 100001);
  int32_t total = 0;
  for (int mm = 1; mm <= 12; ++mm) total += cell(*s, 1, 1, mm, 1950).num;
  EXPECT_EQ(total, 100001);
  // January gets 99996 / 12 + 1 = 8334 records, and every second one holds 1, which gives the sum
  // 4167.
  expect_cell(*s, 1, 1, 1, 1950, 4167, 8334, 0, 1, 40);  // k = 0, 12, ..., 100008 - 12
}

TEST(ReadGrd, EmptyFileGivesOnlyTheEmptyLineAndACountOfZero) {
  scratch_dir dir;
  auto s = make_state(1950, 1950);
  const std::string name = dir.file("empty.grd");
  write_file(name, "");
  const std::string log = read_with_log(*s, {make_entry(name, 40, 0, 0, 3, 2)});
  // The line break comes before the first record is looked at, so an empty file still prints it.
  EXPECT_EQ(s->con.captured(), "\r\n");
  EXPECT_EQ(log, grid_count_line(name, 0) + "\r\n");
}

TEST(ReadGrd, UnorderedRecordsFoldIntoTheirOwnMonths) {
  scratch_dir dir;
  auto s = make_state(1950, 1951);
  const std::string name = dir.file("unordered.grd");
  write_file(name, make_record("15.02.1951", 1, 1, {10}) + make_record("31.12.1950", 1, 1, {20}) +
                       make_record("01.02.1951", 1, 1, {30}));
  // Offsets 5 and 5 place the single cell at column 6, row 6.
  s->grd(make_entry(name, 20, 5, 5, 1, 1));
  // Records 1 and 3 meet in February 1951 although December 1950 lies between them: each record is
  // filed by its own date, with no state carried over from the one before.
  expect_cell(*s, 6, 6, 2, 1951, 40, 2, 10, 30, 20);
  expect_cell(*s, 6, 6, 12, 1950, 20, 1, 20, 20, 20);
  EXPECT_EQ(s->counts->at(20, 1950), 1);
  EXPECT_EQ(s->counts->at(20, 1951), 2);
  // Progress lines follow the order of the file, not that of the calendar.
  EXPECT_EQ(s->con.captured(), "\r\n" + progress_text(name, "1951-02-15") +
                                   progress_text(name, "1950-12-31") + progress_text(name, "1951-02-01"));
}

TEST(ReadGrd, ConsoleBytesOfTwoFiles) {
  scratch_dir dir;
  auto s = make_state(1950, 1950);
  const std::string a = dir.file("a.grd");
  const std::string b = dir.file("b.grd");
  // The 1800 record is outside the period and prints nothing. Day -1 is accepted, as the day
  // serves only for display; with two digits required, its sign no longer fits the field.
  write_file(a, make_record("15.03.1950", 1, 1, {1}) + make_record("15.03.1800", 1, 1, {1}) +
                    make_record("-1. 4.1950", 1, 1, {1}));
  write_file(b, make_record(" 7. 3.1950", 1, 1, {1}));
  s->grd(make_entry(a, 40, 0, 0, 1, 1));
  s->grd(make_entry(b, 40, 0, 0, 1, 1));
  // Each line: name, blank, date, then as many backspaces as characters; a
  // day that does not fit its field shows asterisks.
  const std::string line_a1 = a + " 1950-03-15";
  const std::string line_a2 = a + " 1950-04-**";
  const std::string line_b = b + " 1950-03-07";
  // Each file starts with its own line break, and the backspaces return the cursor so that the
  // next line overwrites the last.
  EXPECT_EQ(s->con.captured(), "\r\n" + line_a1 + backspaces(line_a1.size()) + line_a2 +
                                   backspaces(line_a2.size()) + "\r\n" + line_b + backspaces(line_b.size()));
}

TEST(ReadGrd, GridCountLine) {
  struct count_case {
    std::string name;
    int32_t count;
    std::string line;
  };
  // The name is stripped of trailing blanks, cut to its first 24 characters and set to the right
  // in 24 columns. The count has six columns, so 999999 still fits and 1000000 turns into
  // asterisks.
  const std::vector<count_case> cases = {
      {"a.grd", 3, "  Grids from                    a.grd :     3"},
      {"a.grd   ", 3, "  Grids from                    a.grd :     3"},
      {"abcdefghijklmnopqrstuvwx", 0, "  Grids from abcdefghijklmnopqrstuvwx :     0"},
      {"abcdefghijklmnopqrstuvwxyz.grd", 999999, "  Grids from abcdefghijklmnopqrstuvwx :999999"},
      {" lead.grd", 1000000, "  Grids from                 lead.grd :******"},
  };
  for (const count_case& c : cases) {
    // Checks the table itself: 13 characters of text, 24 of name, 2 for the colon and 6 of count
    // make 45, so a miscounted blank in an expected line is caught here.
    EXPECT_EQ(c.line.size(), 45u);
    EXPECT_EQ(grid_count_line(c.name, c.count), c.line) << c.name;
  }
}

TEST(ReadGrd, MissingFileEndsTheRun) {
  scratch_dir dir;
  auto s = make_state(1950, 1950);
  const std::string name = dir.file("missing.grd");
  // The entry's name carries trailing blanks, but the message must show the name without them.
  fatal_error e = expect_fatal([&] { s->grd(make_entry(name + "   ", 40, 0, 0, 1, 1)); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "regional grid file");
  EXPECT_EQ(e.message(), "File '" + name + "' does not exist");
}

// A read error in the middle of the file ends the run naming it.
TEST(ReadGrd, ReadErrorInTheMiddleOfTheFile) {
  scratch_dir dir;
  const std::string name = dir.file("eio.grd");
  const std::string rec = make_record("15.03.1950", 2, 1, {10, 20});
  write_file(name, rec + rec + rec);
  testing::faulty_file_system fs;
  // The failure comes 5 bytes into the third record, so two whole records precede it. It must be
  // reported as an error and not be taken for a file cut short.
  fs.fail_read_after(name, 2 * rec.size() + 5);
  auto s = make_state(1950, 1950);
  fatal_error e = expect_fatal([&] {
    // Calls read_grd directly, because the faulty file system has to be handed in as an argument.
    read_grd(make_entry(name, 40, 0, 0, 2, 1), s->period, s->nodata, *s->store, *s->counts, s->con, fs);
  });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "regional grid file");
  EXPECT_EQ(e.message(), "Error reading file '" + name + "': Input/output error");
}

TEST(ReadGrd, BadDateEndsTheRunWhateverItsYear) {
  scratch_dir dir;
  const std::string name = dir.file("bad.grd");
  // A letter in the month, a letter in a year that the period would exclude, and a control byte in
  // the day: the date is decoded before the year is filtered, so all three end the run.
  for (const char* bad : {"15.0x.1950", "15.03.18o0", "1\x01.03.1950"}) {
    auto s = make_state(1950, 1950);
    write_file(name, make_record("15.03.1950", 1, 1, {1}) + make_record(bad, 1, 1, {1}));
    fatal_error e = expect_fatal([&] { s->grd(make_entry(name, 40, 0, 0, 1, 1)); });
    std::string shown = bad;
    // The error text shows the control byte as a question mark, so the expected text gets the same
    // replacement.
    for (char& ch : shown) ch = ch == '\x01' ? '?' : ch;
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), name + ": record 2 (date '" + shown + "')");
    EXPECT_EQ(e.message(), "Bad value during integer read");
  }
}

TEST(ReadGrd, MonthOutsideTheYearEndsTheRunOnlyForRecordsTaken) {
  scratch_dir dir;
  const std::string name = dir.file("month.grd");
  auto s = make_state(1950, 1950);
  // Month 13 of a year outside the filter is skipped like any such record.
  write_file(name, make_record("15.03.1950", 1, 1, {1}) + make_record("15.13.1960", 1, 1, {1}) +
                       make_record("15.00.1950", 1, 1, {1}));
  fatal_error e = expect_fatal([&] { s->grd(make_entry(name, 40, 0, 0, 1, 1)); });
  EXPECT_EQ(e.status(), 2);
  // Record numbers count every record in the file, including the skipped one of 1960, so the bad
  // record is number 3.
  EXPECT_EQ(e.where(), name + ": record 3 (date '15.00.1950')");
  EXPECT_EQ(e.message(), "Month 0 lies outside 1..12");
  // No progress line for the record that ends the run.
  EXPECT_EQ(s->con.captured(), "\r\n" + progress_text(name, "1950-03-15"));
}

TEST(ReadGrd, CountOrSumBeyond32767EndsTheRunBeforeTheCellChanges) {
  struct overflow_case {
    int8_t byte;
    int records;   // the last one does not fit
    int num, mea;  // the cell when the run ends
  };
  // The limit applies to the count and the sum separately. Zeros reach it by count alone at record
  // 32768; byte 105 is stored as 101, and 325 x 101 = 32825 is too much; 328 x 100 = 32800
  // likewise.
  const std::vector<overflow_case> cases = {
      {0, 32768, 32767, 0},    // the count
      {105, 325, 324, 32724},  // the sum: 324 x 101 fits, 325 x 101 does not
      {100, 328, 327, 32700},
  };
  scratch_dir dir;
  const std::string name = dir.file("many.grd");
  for (const overflow_case& c : cases) {
    SCOPED_TRACE(std::to_string(int{c.byte}));
    std::string bytes;
    // The first cell of each record is missing and never accumulates, so the error has to name the
    // second cell and not merely the start of the window.
    for (int k = 0; k < c.records; ++k) bytes += make_record("15.01.1950", 2, 1, {-1, c.byte});
    write_file(name, bytes);
    auto s = make_state(1950, 1950);
    // Offsets 1438 and 179 put the second file column on column 1440 of row 180, the last cell of
    // the grid, which is the position the message must give.
    fatal_error e = expect_fatal([&] { s->grd(make_entry(name, 40, 1438, 179, 2, 1)); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), name + ": record " + std::to_string(c.records) +
                             " (date '15.01.1950'), cell (column 1440, row 180)");
    EXPECT_EQ(e.message(), "Count or sum of a cell exceeds 32767 within one month");
    const cell_stat& last = cell(*s, 1440, 180, 1, 1950);
    // The test for overflow comes before the update, so count and sum still hold the state after
    // the last record that fitted.
    EXPECT_EQ(last.num, c.num);
    EXPECT_EQ(last.mea, c.mea);
  }
}

}  // namespace
}  // namespace icecomp
