// Blended archive ingestion: the source translation and exclusions, the
// 1971 cut and the period, the fill of empty cells only, damaged files,
// console bytes and the errors that end a run.
#include "ingest/read_bld.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/grid.h"
#include "ingest/read_grd.h"
#include "ingest_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::archive_record;
using testing::cell;
using testing::expect_fatal;
using testing::make_entry;
using testing::make_record;
using testing::make_state;
using testing::progress_text;
using testing::scratch_dir;
using testing::set_archive_cell;
using testing::write_file;

// Lies outside the -128..127 that a signed source byte can give, so it cannot be mistaken for a
// code or for a concentration.
constexpr int kNone = 1000;  // "not taken" in the tables below

// Scans a whole month slice, so comparing its result with the number of cells expected also
// exposes writes outside the cells a test checks one by one.
int count_filled(const testing::ingest_pieces& s, int mm, int32_t yy) {
  int n = 0;
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) n += cell(s, i, j, mm, yy).num != 0;
  }
  return n;
}

// The two archive files in a scratch folder.
struct archive {
  // Must stay declared before the two names: members are initialised in declaration order, and
  // both initialisers call dir.file().
  scratch_dir dir;
  std::string dat = dir.file("mosaic_blended.dat");
  std::string src = dir.file("mosaic_blended.src");

  void write(const std::string& dat_bytes, const std::string& src_bytes) {
    write_file(dat, dat_bytes);
    write_file(src, src_bytes);
  }
  // The concentration file comes first, the source file second;
  // MissingFilesEndTheRunConcentrationsFirst relies on this order.
  void read(testing::ingest_pieces& s) { s.bld(dat, src); }
};

// The code a raw source byte gives, by the archive's translation table.
int translated(int raw, int32_t varsk, int16_t nodata) {
  // Keyed by the raw byte, not by the result: raw 30 gives 80, while raw 80 itself is excluded.
  // Chaining two lookups would therefore give wrong codes.
  static const std::map<int, int> kTable = {{10, 10},    {20, 20},    {30, 80},   {50, 70},
                                            {90, 60},    {100, 30},   {110, 50},  {120, 40},
                                            {60, kNone}, {70, kNone}, {80, kNone}};
  // A byte without a table entry keeps its value read as a signed 8-bit number, so raw 15 stays 15
  // and raw 200 becomes 200 - 256 = -56.
  int code = static_cast<int8_t>(raw);
  if (auto it = kTable.find(raw); it != kTable.end()) code = it->second;
  // Raw 40 is the one byte whose result depends on the option: 90 for a value of 1, excluded for 0
  // and for 2 alike.
  if (raw == 40) code = varsk == 1 ? 90 : kNone;
  // The comparison with nodata comes after the translation. With nodata 40 it is raw 120 that
  // drops out, because 120 translates to 40.
  return code == nodata ? kNone : code;
}

// Puts all 256 raw bytes side by side in one row and compares every stored source and every
// counter from 0 to 200 with translated().
TEST(ReadBld, TranslationAndExclusionOfEveryRawSourceByte) {
  for (int32_t varsk : {0, 1, 2}) {
    SCOPED_TRACE("-varsk " + std::to_string(varsk));
    archive a;
    // Row 1, column raw + 1 holds raw source byte `raw` and concentration
    // 50; every other cell is of an excluded source.
    std::string dat = archive_record("15.03.1950", 50);
    // The date field holds no date, yet the run must succeed: the month and year come from the
    // concentration record. Raw source 60 is excluded, which keeps all cells beyond column 256
    // empty.
    std::string src = archive_record("xxxxxxxxxx", 60);
    for (int raw = 0; raw < 256; ++raw) set_archive_cell(src, raw + 1, 1, static_cast<int8_t>(raw));
    a.write(dat, src);
    auto s = make_state(1950, 1950);
    s->take_varsk = varsk == 1;
    a.read(*s);

    std::map<int, int32_t> counted;
    for (int raw = 0; raw < 256; ++raw) {
      const cell_stat& c = cell(*s, raw + 1, 1, 3, 1950);
      const int code = translated(raw, varsk, 122);
      if (code == kNone) {
        EXPECT_EQ(c.num, 0) << "raw source byte " << raw;
        continue;
      }
      EXPECT_EQ(c.num, 1) << "raw source byte " << raw;
      EXPECT_EQ(c.mea, 50);
      EXPECT_EQ(c.min, 50);
      EXPECT_EQ(c.max, 50);
      EXPECT_EQ(c.src, code) << "raw source byte " << raw;
      // Raw bytes 128..255 read as -128..-1. Their cells are filled and keep the negative source,
      // but no counter is expected to move for them.
      if (code >= 0 && code <= 200) ++counted[code];  // codes read negative are not counted
    }
    // Raw 60, 70 and 80 drop out by the table and raw 122 because it equals nodata, which makes
    // four; raw 40 is the fifth unless the option is 1.
    EXPECT_EQ(count_filled(*s, 3, 1950), 256 - (varsk == 1 ? 4 : 5));
    // For a code that no raw byte gave, counted[code] inserts 0, so the loop also proves that no
    // other counter was touched.
    for (int code = 0; code <= 200; ++code) {
      EXPECT_EQ(s->counts->at(code, 1950), counted[code]) << "code " << code;
    }
  }
}

// Tries one cell at a time, since nodata is compared as a full 16-bit value with the translated
// code and must not be narrowed first.
TEST(ReadBld, NodataBlanksAndExcludesWhateverItsValue) {
  struct nodata_case {
    int16_t nodata;
    int raw;  // raw source byte of the cell, concentration 50
    bool taken;
  };
  // Raw 60, 70 and 80 stay excluded whatever nodata is. In the last case raw 90 has become 60
  // before the comparison, so nodata 90 does not remove it.
  const std::vector<nodata_case> cases = {
      {122, 122, false}, {122, 15, true},  {40, 120, false},  // AARI's code is the missing code
      {-56, 200, false},                                      // raw 200 reads -56
      {200, 200, true},                                       // no 8-bit code equals 200
      {200, 60, false},  {300, 80, false}, {-1000, 40, false},
      {300, 70, false},  {10, 10, false},  {90, 90, true},  // raw 90 is NIC, code 60
  };
  for (const nodata_case& c : cases) {
    SCOPED_TRACE("nodata " + std::to_string(c.nodata) + ", raw " + std::to_string(c.raw));
    archive a;
    // A concentration of -1 is not accepted, so the single cell set below is the only one that can
    // be filled.
    std::string dat = archive_record("15.03.1950", -1);
    std::string src = archive_record("15.03.1950", 60);
    set_archive_cell(dat, 100, 50, 50);
    set_archive_cell(src, 100, 50, static_cast<int8_t>(c.raw));
    a.write(dat, src);
    auto s = make_state(1950, 1950, c.nodata);
    a.read(*s);
    EXPECT_EQ(cell(*s, 100, 50, 3, 1950).num, c.taken ? 1 : 0);
    EXPECT_EQ(count_filled(*s, 3, 1950), c.taken ? 1 : 0);
  }
}

TEST(ReadBld, ConcentrationsAreScreenedAndMissingOnesStayMissing) {
  // nodata 105 lies among the special values: a missing concentration must
  // not come back as 101.
  for (int16_t nodata : {int16_t{122}, int16_t{105}, int16_t{101}}) {
    SCOPED_TRACE("nodata " + std::to_string(nodata));
    archive a;
    std::string dat = archive_record("15.07.1950", -1);
    // Each pair is a raw byte and the value it must store: 0..100 stay as they are, 101..110 all
    // become 101, and 111 and above or negative bytes store nothing.
    const std::vector<std::pair<int8_t, int>> bytes = {{0, 0},     {100, 100},   {101, 101},   {105, 101},
                                                       {110, 101}, {111, kNone}, {127, kNone}, {-128, kNone}};
    for (size_t k = 0; k < bytes.size(); ++k)
      set_archive_cell(dat, static_cast<int>(k) + 1, 180, bytes[k].first);
    a.write(dat, archive_record("15.07.1950", 10));
    auto s = make_state(1950, 1950, nodata);
    a.read(*s);
    int filled = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
      // With nodata 101 the folded value itself means missing, so bytes 101, 105 and 110 drop out
      // too: two cells are filled instead of five.
      const int want = nodata == 101 && bytes[k].second == 101 ? kNone : bytes[k].second;
      const cell_stat& c = cell(*s, static_cast<int>(k) + 1, 180, 7, 1950);
      if (want == kNone) {
        EXPECT_EQ(c.num, 0) << "byte " << int{bytes[k].first};
      } else {
        EXPECT_EQ(c.num, 1) << "byte " << int{bytes[k].first};
        EXPECT_EQ(c.mea, want);
        ++filled;
      }
    }
    EXPECT_EQ(count_filled(*s, 7, 1950), filled);
    EXPECT_EQ(s->counts->at(10, 1950), filled);
  }
}

TEST(ReadBld, OnlyYearsUpTo1971AndInThePeriodAreTaken) {
  {
    archive a;
    a.write(archive_record("15.05.1971", 20) + archive_record("15.05.1972", 20),
            archive_record("", 10) + archive_record("", 10));
    // The period admits 1972 as well, so only the archive's own cut can keep the second record
    // out.
    auto s = make_state(1971, 1972);
    a.read(*s);
    EXPECT_EQ(count_filled(*s, 5, 1971), kCells);
    EXPECT_EQ(count_filled(*s, 5, 1972), 0);
    EXPECT_EQ(s->counts->at(10, 1971), kCells);
    EXPECT_EQ(s->counts->at(10, 1972), 0);
    // A skipped record prints no progress line; the line break at the start is written once per
    // run.
    EXPECT_EQ(s->con.captured(), "\r\n" + progress_text(a.dat, "1971-05-15"));
  }
  {
    archive a;
    a.write(archive_record("15.05.1949", 20) + archive_record("01.06.1950", 20),
            archive_record("", 10) + archive_record("", 10));
    auto s = make_state(1950, 1950);
    // A start month of September would shut out the June record if months were compared; it must
    // still be taken.
    s->period.mm_start = 9;  // months are not tested
    a.read(*s);
    EXPECT_EQ(count_filled(*s, 6, 1950), kCells);
    EXPECT_EQ(s->con.captured(), "\r\n" + progress_text(a.dat, "1950-06-01"));
  }
}

TEST(ReadBld, FillsOnlyCellsWithoutAnObservation) {
  archive a;
  const std::string grd = a.dir.file("r.grd");
  write_file(grd, make_record("15.03.1950", 1, 1, {30}));
  // Record 1: 70 in columns 1 and 2 of row 1. Record 2, same month: 80 in
  // columns 1..3.
  std::string dat1 = archive_record("15.03.1950", -1);
  std::string dat2 = archive_record("20.03.1950", -1);
  // Column 1 already holds the regional value when this record arrives, so only column 2 is still
  // empty for it.
  for (int i : {1, 2}) set_archive_cell(dat1, i, 1, 70);
  for (int i : {1, 2, 3}) set_archive_cell(dat2, i, 1, 80);
  a.write(dat1 + dat2, archive_record("", 10) + archive_record("", 20));

  auto s = make_state(1950, 1950);
  // The regional file has to be read first, because the archive only fills cells that have no
  // observation yet.
  s->grd(make_entry(grd, 40, 0, 0, 1, 1));
  a.read(*s);
  const cell_stat& regional = cell(*s, 1, 1, 3, 1950);
  EXPECT_EQ(regional.mea, 30);
  EXPECT_EQ(regional.num, 1);
  EXPECT_EQ(regional.src, 40);  // never the mixed code
  // Record 2 offers 80 here, but record 1 of the same month has already filled the cell; records
  // of one archive do not accumulate.
  const cell_stat& first = cell(*s, 2, 1, 3, 1950);
  EXPECT_EQ(first.mea, 70);
  EXPECT_EQ(first.num, 1);
  EXPECT_EQ(first.src, 10);
  const cell_stat& second = cell(*s, 3, 1, 3, 1950);
  EXPECT_EQ(second.mea, 80);
  EXPECT_EQ(second.num, 1);
  EXPECT_EQ(second.min, 80);
  EXPECT_EQ(second.max, 80);
  EXPECT_EQ(second.src, 20);
  EXPECT_EQ(count_filled(*s, 3, 1950), 3);
  // Counters follow the cells filled, not the cells offered: record 1 offers two and record 2
  // offers three, yet each adds 1.
  EXPECT_EQ(s->counts->at(40, 1950), 1);
  EXPECT_EQ(s->counts->at(10, 1950), 1);
  EXPECT_EQ(s->counts->at(20, 1950), 1);
}

TEST(ReadBld, Row181AndTheRowEndsAreNeverUsed) {
  archive a;
  std::string dat = archive_record("15.03.1950", -1);
  std::string src = archive_record("15.03.1950", 10);
  // All sources are 10, which is accepted, and 50 is a valid concentration, so a read one row or
  // column too far would show up as a filled cell.
  for (int i = 1; i <= kCols; ++i) set_archive_cell(dat, i, 181, 50);
  for (int j = 1; j <= 181; ++j) {
    set_archive_cell(dat, kCols + 1, j, 50);
    set_archive_cell(dat, kCols + 2, j, 50);
  }
  // These two bytes follow the ten date characters. Set to 50, they would fill a cell if the grid
  // were taken to start too early.
  dat[10] = dat[11] = 50;
  a.write(dat, src);
  auto s = make_state(1950, 1950);
  a.read(*s);
  EXPECT_EQ(count_filled(*s, 3, 1950), 0);
  EXPECT_EQ(s->counts->at(10, 1950), 0);
}

// Records are matched by position, and reading stops at the first one that either file cannot
// supply whole.
TEST(ReadBld, ShorterFileEndsThePairs) {
  struct length_case {
    int dat_records, src_records, pairs;
    size_t cut;  // extra bytes of a record cut short, appended to the source file
  };
  const std::vector<length_case> cases = {
      {2, 1, 1, 0}, {2, 1, 1, 5000}, {1, 2, 1, 0},
      {0, 0, 0, 0}, {3, 3, 3, 0},    {6, 5, 5, 0},  // more than one buffer fill
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dat_records) + " and " + std::to_string(c.src_records) + " records");
    archive a;
    std::string dat;
    std::string src;
    for (int k = 0; k < c.dat_records; ++k)
      dat += archive_record("15.0" + std::to_string(k + 1) + ".1950", 33);
    // A source of 110 translates to 50, the counter checked below. The text in the date field
    // shows again that the source record's date is not interpreted.
    for (int k = 0; k < c.src_records; ++k) src += archive_record("not a date", 110);
    src += archive_record("", 110).substr(0, c.cut);
    a.write(dat, src);
    auto s = make_state(1950, 1950);
    a.read(*s);
    std::string console = "\r\n";
    // Each concentration record has its own month, so the loop shows exactly which records were
    // paired; an unpaired one leaves its month empty and prints nothing.
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(count_filled(*s, k + 1, 1950), k < c.pairs ? kCells : 0) << "month " << k + 1;
      if (k < c.pairs) console += progress_text(a.dat, "1950-0" + std::to_string(k + 1) + "-15");
    }
    EXPECT_EQ(s->counts->at(50, 1950), c.pairs * kCells);
    EXPECT_EQ(s->con.captured(), console);
  }
}

TEST(ReadBld, MissingFilesEndTheRunConcentrationsFirst) {
  {
    archive a;  // neither file exists
    auto s = make_state(1950, 1950);
    fatal_error e = expect_fatal([&] { a.read(*s); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "blended archive");
    EXPECT_EQ(e.message(), "File '" + a.dat + "' does not exist");
    // Not even the leading line break is printed, so the files are opened before any console
    // output.
    EXPECT_EQ(s->con.captured(), "");
  }
  {
    archive a;
    write_file(a.dat, "");
    auto s = make_state(1950, 1950);
    fatal_error e = expect_fatal([&] { a.read(*s); });
    EXPECT_EQ(e.where(), "blended archive");
    EXPECT_EQ(e.message(), "File '" + a.src + "' does not exist");
  }
}

// The date is decoded as soon as the concentration record is read, ahead of both the pairing and
// the year filter, so this damage ends the run instead of being skipped.
TEST(ReadBld, BadDateEndsTheRunBeforeTheSourceRecordOrYearMatter) {
  archive a;
  // Record 2 has no source record and a year the archive would skip.
  a.write(archive_record("15.03.1950", -1) + archive_record("15.03.19x9", -1), archive_record("", 10));
  auto s = make_state(1950, 1950);
  fatal_error e = expect_fatal([&] { a.read(*s); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), a.dat + ": record 2 (date '15.03.19x9')");
  EXPECT_EQ(e.message(), "Bad value during integer read");
}

TEST(ReadBld, MonthOutsideTheYearEndsTheRunOnlyForRecordsTaken) {
  archive a;
  // Record 1 has month 13 but a year that is not taken, so its month is not tested. Record 2
  // passes the year filter and then fails on month -3.
  a.write(archive_record("15.13.1980", 20) + archive_record("15.-3.1950", 20),
          archive_record("", 10) + archive_record("", 10));
  auto s = make_state(1950, 1950);
  fatal_error e = expect_fatal([&] { a.read(*s); });
  EXPECT_EQ(e.where(), a.dat + ": record 2 (date '15.-3.1950')");
  EXPECT_EQ(e.message(), "Month -3 lies outside 1..12");
  // The month is checked before the progress line is written, so neither record leaves one.
  EXPECT_EQ(s->con.captured(), "\r\n");
}

}  // namespace
}  // namespace icecomp
