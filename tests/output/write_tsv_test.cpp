/*
 * Checks the two TSV writers byte for byte against text that the tests format on their own. A test
 * makes a state for a period of months, finalises it, has a writer put one kind of value into a
 * scratch file and reads that file back. The layout expected is two opening lines, then for each
 * month a header, a line of column labels and 180 rows of 1440 value fields, with CRLF line ends.
 * kOpening and kBlock carry its byte counts, and the expected_ helpers and header rebuild its
 * text. Progress output, short writes and failing writes are covered as well.
 */
#include "output/write_tsv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "output/write_grd.h"
#include "output_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::make_state;
using testing::read_file;
using testing::scratch_dir;
using testing::split_crlf;

// Each writer into a file of its own, as the run calls it.
using writer = std::function<void(testing::output_pieces&, const std::string&, int, file_system&)>;
// The label goes into the failure messages, since a test that loops over this table runs the same
// assertions on both writers.
const std::vector<std::pair<const char*, writer>> kWriters = {
    {"write_tsv1", [](testing::output_pieces& s, const std::string& name, int kind,
                      file_system& fs) { s.tsv1(name, kind, fs); }},
    {"write_tsv2", [](testing::output_pieces& s, const std::string& name, int kind, file_system& fs) {
       s.tsv2(name, kind, fs);
     }}};
// The tests use a kind as an index into five-element arrays laid out in this order, so the
// constants must number 0 to 4 in the same order.
constexpr std::array<int, 5> kKinds = {kind_mea, kind_num, kind_max, kind_min, kind_src};

// 42 and 13 characters, each with its CRLF, make the 59 bytes that the size checks add to the
// blocks.
const std::string kOpening = "xmlns:cpt=http://iri.columbia.edu/CPT/v10/\r\ncpt:nfields=1\r\n";
// Bytes of one month: the header, the label line of 5 + 1440 * 7 = 10085, and 180 rows of 7 + 1440
// * 5 = 7207, each with 2 for CRLF. The 117 holds for a ten-character date and a five-character
// missing value such as 122.0; with -999.0 the header is one byte longer, so kBlock does not fit
// those files.
constexpr size_t kBlock = (117 + 2) + (10085 + 2) + 180 * (7207 + 2);

// The value field of column i (1-based) in a data row.
std::string value_field(const std::string& row, int i) { return row.substr(7 + size_t(i - 1) * 5, 5); }

// The fields as a reader of the format expects them, formatted anew.
std::string expected_value(int v) {
  // A field is five characters with the point, which leaves four for the number and its sign: 9999
  // and -999 still fit, 10000 and -1000 do not.
  if (v >= 10000 || v <= -1000) return "*****";
  char text[16];
  std::snprintf(text, sizeof text, "%4d.", v);
  return text;
}
// Seven characters, right-aligned, for column and row labels alike: 359.75 becomes one space and
// six characters.
std::string expected_label(double degrees) {
  char text[16];
  std::snprintf(text, sizeof text, "%7.2f", degrees);
  return text;
}

// Only the date and the missing value vary between headers; the grid size and the other tags are
// fixed text.
std::string header(const std::string& date, const std::string& missing) {
  return "cpt:field=ct_ice, cpt:T=" + date +
         ", cpt:nrow=180, cpt:ncol=1440, cpt:row=Y, cpt:col=X, cpt:units=%, cpt:missing=" + missing;
}

TEST(WriteTsv, FirstAndLastLinesOfABlock) {
  for (const auto& [what, write] : kWriters) {
    scratch_dir dir;
    auto s = make_state(1, 1901, 1, 1901);
    s->finalise();
    const std::string name = dir.file("ct_mea.tsv");
    write(*s, name, kind_mea, disk());
    const std::string file = read_file(name);
    ASSERT_EQ(file.size(), 59 + kBlock) << what;
    ASSERT_EQ(file.substr(file.size() - 2), "\r\n") << what;
    const std::vector<std::string> lines = split_crlf(file);
    ASSERT_EQ(lines.size(), 2u + 2 + 180) << what;
    // A stray CR or LF inside a line would survive the split, so this shows that line ends come in
    // CRLF pairs only.
    for (const std::string& line : lines) ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << what;

    EXPECT_EQ(lines[0], "xmlns:cpt=http://iri.columbia.edu/CPT/v10/");
    EXPECT_EQ(lines[1], "cpt:nfields=1");
    EXPECT_EQ(lines[2],
              "cpt:field=ct_ice, cpt:T=1901-01-15, cpt:nrow=180, cpt:ncol=1440, cpt:row=Y, cpt:col=X, "
              "cpt:units=%, cpt:missing=122.0");
    EXPECT_EQ(lines[2].size(), 117u);
    EXPECT_EQ(lines[3].size(), 10085u);
    // Five blanks stand above the row labels, then come the first two labels of seven characters:
    // 5 + 7 + 7 = 19.
    EXPECT_EQ(lines[3].substr(0, 19), "        0.00   0.25");
    EXPECT_EQ(lines[3].substr(10085 - 14), " 359.50 359.75");
    EXPECT_EQ(lines[4].size(), 7207u);
    EXPECT_EQ(lines[4].substr(0, 17), "  90.00 122. 122.");
    EXPECT_EQ(lines[183].substr(0, 7), "  45.25");
    EXPECT_EQ(lines[183].substr(7207 - 10), " 122. 122.");
  }
}

TEST(WriteTsv, LabelsAreTheGridCoordinates) {
  scratch_dir dir;
  auto s = make_state(2, 1902, 2, 1902);
  s->finalise();
  s->tsv2(dir.file("l.tsv"), kind_num);
  const std::vector<std::string> lines = split_crlf(read_file(dir.file("l.tsv")));
  ASSERT_EQ(lines.size(), 184u);
  ASSERT_EQ(lines[3].substr(0, 5), "     ");
  for (int i = 1; i <= 1440; ++i) {
    // Column i starts at 5 + (i - 1) * 7. Quarter degrees are exact in binary, so formatting them
    // anew cannot differ by rounding.
    ASSERT_EQ(lines[3].substr(5 + size_t(i - 1) * 7, 7), expected_label(0.25 * (i - 1))) << "column " << i;
  }
  for (int j = 1; j <= 180; ++j) {
    ASSERT_EQ(lines[3 + size_t(j)].substr(0, 7), expected_label(90.25 - 0.25 * j)) << "row " << j;
  }
  // Literal spot checks that do not depend on expected_label: column 401 is 0.25 * 400 = 100.00
  // and row 100 is 90.25 - 25 = 65.25.
  EXPECT_EQ(lines[3].substr(5 + 400 * 7, 7), " 100.00");
  EXPECT_EQ(lines[3 + 100].substr(0, 7), "  65.25");
}

// One cell, the kind that is written from it and the five characters expected. The cell's values
// stand in the order mea, num, min, max, src, so min comes before max here although the kinds list
// max first.
struct value_case {
  int kind;
  cell_stat cell;
  const char* field;
};

TEST(WriteTsv, ValueFields) {
  // The cases sit on both sides of the field's limits and at the ends of the 16-bit and 8-bit
  // ranges. Counts 256 and 300 would show as 0 and 44 if a writer cut them to eight bits.
  const std::vector<value_case> cases = {
      {kind_mea, {0, 1, 0, 0, 40, 0}, "   0."},       {kind_mea, {5, 1, 5, 5, 40, 0}, "   5."},
      {kind_mea, {101, 1, 101, 101, 40, 0}, " 101."}, {kind_mea, {-1, 1, 0, 0, 40, 0}, "  -1."},
      {kind_mea, {-128, 1, 0, 0, 40, 0}, "-128."},    {kind_mea, {-999, 1, 0, 0, 40, 0}, "-999."},
      {kind_mea, {-1000, 1, 0, 0, 40, 0}, "*****"},   {kind_mea, {9999, 1, 0, 0, 40, 0}, "9999."},
      {kind_mea, {10000, 1, 0, 0, 40, 0}, "*****"},   {kind_mea, {32767, 1, 0, 0, 40, 0}, "*****"},
      {kind_mea, {-32768, 1, 0, 0, 40, 0}, "*****"},  {kind_num, {0, 9999, 0, 0, 40, 0}, "9999."},
      {kind_num, {0, 10000, 0, 0, 40, 0}, "*****"},   {kind_num, {0, 300, 0, 0, 40, 0}, " 300."},
      {kind_num, {0, 256, 0, 0, 40, 0}, " 256."},     {kind_max, {0, 1, 0, 127, 40, 0}, " 127."},
      {kind_max, {0, 1, 0, -128, 40, 0}, "-128."},    {kind_min, {0, 1, -56, 0, 40, 0}, " -56."},
      {kind_min, {0, 1, 24, 0, 40, 0}, "  24."},      {kind_src, {0, 1, 0, 0, 5, 0}, "   5."},
      {kind_src, {0, 1, 0, 0, -1, 0}, "  -1."},
  };
  scratch_dir dir;
  auto s = make_state(8, 1990, 8, 1990);
  s->finalise();
  // Each case in its own cell, spread over rows and columns.
  auto column = [](size_t c) { return int(c * 67 % 1440) + 1; };
  // With 21 cases the largest products are 20 * 67 = 1340 and 20 * 8 = 160, below 1440 and 180, so
  // no two cases share a column or a row. Many more cases would wrap round, and the cells must
  // stay distinct.
  auto row = [](size_t c) { return int(c * 8 % 180) + 1; };
  // Set after finalise(), so the writer meets these exact values, extremes included.
  for (size_t c = 0; c < cases.size(); ++c) s->store->at(column(c), row(c), 8, 1990) = cases[c].cell;
  for (int kind : kKinds) {
    s->tsv1(dir.file("v.tsv"), kind);
    const std::vector<std::string> lines = split_crlf(read_file(dir.file("v.tsv")));
    ASSERT_EQ(lines.size(), 184u);
    for (size_t c = 0; c < cases.size(); ++c) {
      // The file holds one kind, so the cells of the other kinds' cases are in it too but are not
      // checked.
      if (cases[c].kind != kind) continue;
      EXPECT_EQ(value_field(lines[3 + size_t(row(c))], column(c)), cases[c].field)
          << "case " << c << ", kind " << kind;
    }
  }
}

// Both arrays are indexed by kind, in the order of kKinds.
struct nodata_case {
  int16_t nodata;
  std::array<const char*, 5> empty_field;  // mea, num, max, min, src
  std::array<const char*, 5> missing;      // the header's missing value
};

// The count file's empty cells hold the count 0, a value: its header
// declares -999, which no count takes, whatever nodata is.

TEST(WriteTsv, EmptyCellsAndTheDeclaredMissingValue) {
  // mea holds nodata in 16 bits, while max, min and src hold it in 8, where it wraps: 200 - 256 =
  // -56, -999 + 1024 = 25 and -1000 + 1024 = 24. The header must declare the wrapped value, as
  // that is what the cells show. For mea, -1000 is declared in full although its field has room
  // only for asterisks.
  const std::vector<nodata_case> cases = {
      {122, {" 122.", "   0.", " 122.", " 122.", " 122."}, {"122.0", "-999.0", "122.0", "122.0", "122.0"}},
      {200, {" 200.", "   0.", " -56.", " -56.", " -56."}, {"200.0", "-999.0", "-56.0", "-56.0", "-56.0"}},
      {-999, {"-999.", "   0.", "  25.", "  25.", "  25."}, {"-999.0", "-999.0", "25.0", "25.0", "25.0"}},
      {-1000, {"*****", "   0.", "  24.", "  24.", "  24."}, {"-1000.0", "-999.0", "24.0", "24.0", "24.0"}},
  };
  for (const nodata_case& c : cases) {
    scratch_dir dir;
    auto s = make_state(5, 1975, 5, 1975, c.nodata);
    s->finalise();
    for (int kind : kKinds) {
      s->tsv2(dir.file("n.tsv"), kind);
      const std::vector<std::string> lines = split_crlf(read_file(dir.file("n.tsv")));
      ASSERT_EQ(lines.size(), 184u);
      const size_t k = size_t(kind);
      EXPECT_EQ(lines[2], header("1975-05-15", c.missing[k])) << "nodata " << c.nodata << ", kind " << kind;
      // The first and the last cell of the grid stand for all the empty ones.
      EXPECT_EQ(value_field(lines[4], 1), c.empty_field[k]) << "nodata " << c.nodata << ", kind " << kind;
      EXPECT_EQ(value_field(lines[183], 1440), c.empty_field[k]) << "nodata " << c.nodata;
    }
  }
}

TEST(WriteTsv, PeriodAcrossAYearEnd) {
  scratch_dir dir;
  auto s = make_state(10, 1950, 3, 1951);
  for (int32_t yy = 1950; yy <= 1951; ++yy) {
    // The months outside the period are filled too, each with a value of its own: October 1950
    // gives 1050 and January 1951 gives 151. A writer that takes the wrong month or year therefore
    // shows a different number.
    for (int mm = 1; mm <= 12; ++mm)
      s->store->at(3, 2, mm, yy) = cell_stat{int16_t(mm * 100 + yy % 100), 1, 0, 0, 40, 0};
  }
  s->finalise();
  const std::vector<std::string> dates = {"1950-10-15", "1950-11-15", "1950-12-15",
                                          "1951-01-15", "1951-02-15", "1951-03-15"};
  for (const auto& [what, write] : kWriters) {
    write(*s, dir.file("y.tsv"), kind_mea, disk());
    const std::string file = read_file(dir.file("y.tsv"));
    ASSERT_EQ(file.size(), 59 + dates.size() * kBlock) << what;
    const std::vector<std::string> lines = split_crlf(file);
    for (size_t k = 0; k < dates.size(); ++k) {
      // A month takes 182 lines: header, labels and 180 rows. Row 2, where the cell was set, is
      // the third line after the header.
      const size_t first = 2 + k * 182;
      EXPECT_EQ(lines[first], header(dates[k], "122.0")) << what;
      const int mm = std::stoi(dates[k].substr(5, 2));
      const int yy = std::stoi(dates[k].substr(0, 4));
      EXPECT_EQ(value_field(lines[first + 3], 3), expected_value(mm * 100 + yy % 100))
          << what << " " << dates[k];
    }
  }
}

TEST(WriteTsv, EmptyPeriodWritesTheOpeningLinesOnly) {
  // Both periods end before they start, one within a year and one across years.
  const std::vector<std::array<int, 4>> periods = {{5, 1950, 3, 1950}, {1, 1951, 12, 1950}};
  for (const auto& [what, write] : kWriters) {
    for (const auto& p : periods) {
      scratch_dir dir;
      auto s = make_state(p[0], p[1], p[2], p[3]);
      s->finalise();
      // The old content is longer than the 59 opening bytes, so any of it left behind would show.
      testing::write_file(dir.file("e.tsv"), std::string(5000, 'x'));
      write(*s, dir.file("e.tsv"), kind_src, disk());
      EXPECT_EQ(read_file(dir.file("e.tsv")), kOpening) << what << " " << p[0] << "/" << p[1];
      // Without a block there is no progress line either.
      EXPECT_EQ(s->con.captured(), "");
    }
  }
}

// The whole file as a reader of the format expects it, built line by line.
std::string expected_file(const testing::output_pieces& s, int kind,
                          const std::vector<std::pair<int, int>>& months, const std::string& missing) {
  std::string out = kOpening;
  for (auto [yy, mm] : months) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-15", yy, mm);
    out += header(date, missing) + "\r\n";
    out += "     ";
    for (int i = 1; i <= 1440; ++i) out += expected_label(0.25 * (i - 1));
    out += "\r\n";
    for (int j = 1; j <= 180; ++j) {
      out += expected_label(90.25 - 0.25 * j);
      for (int i = 1; i <= 1440; ++i) {
        // The store takes the month before the year, while the pairs in months hold the year
        // first.
        const cell_stat& c = s.store->at(i, j, mm, yy);
        const int v = kind == kind_mea   ? c.mea
                      : kind == kind_num ? c.num
                      : kind == kind_max ? c.max
                      : kind == kind_min ? c.min
                                         : c.src;
        out += expected_value(v);
      }
      out += "\r\n";
    }
  }
  return out;
}

// The next month's block is formatted on a helper while the last one is
// written: three months take both assemblers and the first one again, on one
// thread or several.
TEST(WriteTsv, BothVariantsWriteTheExpectedBytes) {
  for (int threads : {1, 3}) {
    scratch_dir dir;
    auto s = make_state(11, 1960, 1, 1961, -999, threads);
    s->finalise();
    // Every component over its whole range, in every month.
    std::mt19937 random(1234);
    // The fixed seed repeats the run, but the standard leaves the distribution's algorithm to the
    // library, so the values may differ between platforms. The test does not mind, as the expected
    // text is built from the same store.
    std::uniform_int_distribution<int> wide(-32768, 32767), narrow(-128, 127);
    const std::vector<std::pair<int, int>> months = {{1960, 11}, {1960, 12}, {1961, 1}};
    for (auto [yy, mm] : months) {
      cell_stat* slice = s->store->slice(mm, yy);
      // Two cells in three stay empty, so the rows mix nodata with random values.
      for (int k = 0; k < 1440 * 180; k += 3) {
        // Braces evaluate their elements from left to right, which fixes the order of the draws.
        slice[k] = cell_stat{int16_t(wide(random)),  int16_t(wide(random)),  int8_t(narrow(random)),
                             int8_t(narrow(random)), int8_t(narrow(random)), 0};
      }
    }
    const std::array<const char*, 5> missing = {"-999.0", "-999.0", "25.0", "25.0", "25.0"};
    for (int kind : kKinds) {
      // Built once per kind from the store, so it must come after the slices are filled.
      const std::string expected = expected_file(*s, kind, months, missing[size_t(kind)]);
      s->tsv1(dir.file("t1.tsv"), kind);
      s->tsv2(dir.file("t2.tsv"), kind);
      const std::string one = read_file(dir.file("t1.tsv"));
      const std::string two = read_file(dir.file("t2.tsv"));
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing strings of nearly 4 MB; the
      // sizes are shown instead.
      EXPECT_TRUE(one == expected) << "write_tsv1, kind " << kind << ", " << threads << " threads, sizes "
                                   << one.size() << " " << expected.size();
      EXPECT_TRUE(two == one) << "write_tsv2, kind " << kind << ", " << threads << " threads";
    }
  }
}

TEST(WriteTsv, ProgressLineAfterEachBlock) {
  scratch_dir dir;
  auto s = make_state(3, 1950, 4, 1950);
  s->finalise();
  const std::string name = dir.file("ct_blended_mea.tsv");
  s->tsv1(name, kind_mea);
  s->tsv2(name, kind_mea);
  std::string expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* date : {"1950-03-15", "1950-04-15"}) {
      // As many backspaces as characters follow the text, so the cursor returns to its start and
      // the next date overwrites it.
      const std::string shown = name + " " + date;
      expected += shown + std::string(shown.size(), '\b');
    }
  }
  EXPECT_EQ(s->con.captured(), expected);
}

TEST(WriteTsv, ReplacesALongerFile) {
  scratch_dir dir;
  auto s = make_state(6, 1955, 6, 1955);
  s->finalise();
  // Three blocks of old bytes against one new block: a file that was not truncated would keep its
  // old size.
  testing::write_file(dir.file("c_mea.tsv"), std::string(3 * kBlock, 'x'));
  s->tsv1(dir.file("c_mea.tsv"), kind_mea);
  EXPECT_EQ(read_file(dir.file("c_mea.tsv")).size(), 59 + kBlock);
}

// The month blocks reach the file whole however few bytes each write takes.
TEST(WriteTsv, ShortWritesAreCompleted) {
  for (const auto& [what, write] : kWriters) {
    scratch_dir dir;
    auto s = make_state(1, 1980, 3, 1980, 122, 2);
    // Gives the February block a body unlike its neighbours', so a body written twice or out of
    // turn changes the file.
    s->store->at(3, 4, 2, 1980) = cell_stat{55, 1, 55, 55, 40, 0};
    s->finalise();
    write(*s, dir.file("whole.tsv"), kind_mea, disk());
    testing::faulty_file_system fs;
    const std::string name = dir.file("short.tsv");
    fs.short_writes(name, 1000);
    write(*s, name, kind_mea, fs);
    EXPECT_EQ(read_file(name), read_file(dir.file("whole.tsv"))) << what;
  }
}

TEST(WriteTsv, YearBeyondFourDigitsShowsAsterisks) {
  scratch_dir dir;
  auto s = make_state(2, 10000, 2, 10000);
  s->finalise();
  const std::string name = dir.file("big.tsv");
  s->tsv2(name, kind_mea);
  const std::vector<std::string> lines = split_crlf(read_file(name));
  ASSERT_EQ(lines.size(), 184u);
  // Five digits do not fit the year's four places. The asterisks keep the date at ten characters
  // and the header at its usual length.
  EXPECT_EQ(lines[2], header("****-02-15", "122.0"));
  // The 11 backspaces beyond the name are for the space and the ten characters of the date.
  EXPECT_EQ(s->con.captured(), name + " ****-02-15" + std::string(name.size() + 11, '\b'));
}

TEST(WriteTsv, FailuresEndTheRunNamingTheFile) {
  for (const auto& writer : kWriters) {
    // Plain references: clang before 16 cannot capture a structured binding in a lambda.
    const auto& what = writer.first;
    const auto& write = writer.second;
    scratch_dir dir;
    // Several months: the write fails with the next block being formatted.
    auto s = make_state(1, 1980, 6, 1980, 122, 4);
    s->finalise();
    const std::string full = dir.file("full_mea.tsv");
    testing::faulty_file_system fs;
    // The limit falls ten bytes into the third of six blocks, so two months are whole and more are
    // still to come.
    fs.fail_write_after(full, kOpening.size() + 2 * kBlock + 10);
    fatal_error e = expect_fatal([&] { write(*s, full, kind_mea, fs); });
    EXPECT_EQ(e.status(), 2) << what;
    EXPECT_EQ(e.where(), "CPT text composite file") << what;
    EXPECT_EQ(e.message(), "Error writing file '" + full + "': No space left on device") << what;
    // What was written before the failure stays in the file, up to the very byte of the limit.
    EXPECT_EQ(read_file(full).size(), kOpening.size() + 2 * kBlock + 10) << what;

    // Here the folder is missing, so the file cannot be created, and the message names the whole
    // path.
    const std::string missing = dir.file("no/such/folder_mea.tsv");
    e = expect_fatal([&] { write(*s, missing, kind_mea, disk()); });
    EXPECT_EQ(e.message(), "File '" + missing + "' does not exist") << what;

    e = expect_fatal([&] { write(*s, dir.file("odd.tsv"), -1, disk()); });
    EXPECT_EQ(e.status(), 2) << what;
    // The file exists but is empty: an unknown kind ends the run after the file is opened and
    // before the opening lines reach it.
    EXPECT_EQ(read_file(dir.file("odd.tsv")), "") << what;
  }
}

}  // namespace
}  // namespace icecomp
