// The control list: line kinds, line ends, the 250-character cut, the entry
// checks (first faulty line wins) and the echo lines.
#include "settings/read_ctl_list.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"
#include "files/files.h"
#include "files/run_log.h"
#include "settings/settings_log.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// A valid entry line, used as filler around the lines under test. Its items are the name, col0,
// row0, ncol, nrow, src_code, yy_first and yy_last. It has no line end, so each test adds LF, CR
// LF or none.
const std::string kGood = "aari_1950.grd 0 0 1440 180 40 1950 2000";

// A control list in a scratch folder.
struct list_fixture {
  // `dir` must stay declared before `name`: members are initialised in the order of declaration,
  // and `name` is built from the folder.
  scratch_dir dir;
  std::string name = dir.file("ctl_ct.txt");
  std::vector<ctl_entry> entries;

  // The constructor writes the list but does not read it, so a test can wrap read() alone in
  // expect_fatal.
  explicit list_fixture(const std::string& content) { write_file(name, content); }
  // The place an entry error reports, as name:line. Lines count from 1 and include comments and
  // blank lines.
  std::string at_line(int n) const { return name + ":" + std::to_string(n); }
  void read() { entries = read_ctl_list(name); }
};

// The items in the order they have in the list line, split by '|' so that blanks in a name stay
// visible. std::to_string promotes the 8-bit src_code to int; put into the string directly it
// would become a character.
std::string fields(const ctl_entry& e) {
  return e.fname + "|" + std::to_string(e.col0) + "|" + std::to_string(e.row0) + "|" +
         std::to_string(e.ncol) + "|" + std::to_string(e.nrow) + "|" + std::to_string(e.src_code) + "|" +
         std::to_string(e.yy_first) + "|" + std::to_string(e.yy_last);
}

TEST(ControlList, CommentsAndBlankLinesOnly) {
  // A ';' in the first column makes a comment, even with valid numbers behind it. The last line is
  // blank and has no line end, and must not count as an entry either.
  list_fixture f("; the regional files\r\n\r\n      \r\n;\n\n;    0 0 1440 180 40 1950 2000\n   ");
  f.read();
  EXPECT_EQ(f.entries.size(), 0u);
}

TEST(ControlList, EmptyFile) {
  list_fixture f("");
  // A list without entries is no fault for the reader; it returns an empty vector.
  f.read();
  EXPECT_EQ(f.entries.size(), 0u);
}

TEST(ControlList, LineKindsAndLineEnds) {
  // The lines cover quoted names with their blanks kept, commas or blanks between items, a ninth
  // item that is ignored, a slash that ends the list and a last line without a line end. In
  // "a.grd,,,1440,180,30,,," the items left out read 0. "far.grd" shows that row0 has no upper
  // limit of 1440 or 180, as 5000 is accepted.
  list_fixture f(
      "; comment\r\n"
      "aari_1950.grd 0 0 1440 180 40 1950 2000\r\n"
      "\r\n"
      "'my file.grd',10,5,100,20,127,1960,1970 a ninth item and more text\n"
      "  \"  lead.grd\" 1439 179 1 1 0 1 2\n"
      "a.grd,,,1440,180,30,,,\n"
      "far.grd 0 5000 1440 1 10 1901 2020 /\n"
      "last.grd 1 2 3 4 5 6 7");
  f.read();
  ASSERT_EQ(f.entries.size(), 6u);
  EXPECT_EQ(fields(f.entries[0]), "aari_1950.grd|0|0|1440|180|40|1950|2000");
  EXPECT_EQ(fields(f.entries[1]), "my file.grd|10|5|100|20|127|1960|1970");
  EXPECT_EQ(fields(f.entries[2]), "  lead.grd|1439|179|1|1|0|1|2");
  EXPECT_EQ(fields(f.entries[3]), "a.grd|0|0|1440|180|30|0|0");
  EXPECT_EQ(fields(f.entries[4]), "far.grd|0|5000|1440|1|10|1901|2020");
  EXPECT_EQ(fields(f.entries[5]), "last.grd|1|2|3|4|5|6|7");
}

TEST(ControlList, OnlyTheFirst250CharactersOfALineAreRead) {
  // 226 + 26 characters: the cut falls inside the last year, which reads 20.
  const std::string name(226, 'n');
  // The second line has 250 blanks before its text, so what is read of it is blank and it gives no
  // entry. The third is 31 characters and 219 blanks, 250 together; its x is character 251 and is
  // cut.
  list_fixture f(name + " 0 0 1440 180 40 1950 2000\n" + std::string(250, ' ') + "beyond the cut\n" +
                 "b.grd 0 0 1440 180 40 1950 2000" + std::string(219, ' ') + "x\r\n");
  f.read();
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(fields(f.entries[0]), name + "|0|0|1440|180|40|1950|20");
  EXPECT_EQ(fields(f.entries[1]), "b.grd|0|0|1440|180|40|1950|2000");
}

TEST(ControlList, LinesLongerThanAReadBlock) {
  // The file is read in blocks of 64 KiB: here a CR LF straddles the first
  // block boundary and a 100000-character comment spans the next.
  const std::string first = ";" + std::string(65534, 'c');
  // `first` is the ';' and 65534 more characters, 65535 bytes, so the CR is byte 65536, the last
  // of the first block, and the LF opens the second. The line of z.grd is longer than a block too:
  // its items come at the start, and the rest must be passed over up to its own line end so that
  // the next entry starts in the right place.
  list_fixture f(first + "\r\n" + kGood + "\r\n;" + std::string(100000, 'd') + "\r\n" +
                 "z.grd 1 2 3 4 5 6 7" + std::string(100000, ' ') + "x\r\n" + kGood);
  f.read();
  ASSERT_EQ(f.entries.size(), 3u);
  EXPECT_EQ(fields(f.entries[0]), "aari_1950.grd|0|0|1440|180|40|1950|2000");
  EXPECT_EQ(fields(f.entries[1]), "z.grd|1|2|3|4|5|6|7");
  EXPECT_EQ(fields(f.entries[2]), "aari_1950.grd|0|0|1440|180|40|1950|2000");
}

TEST(ControlList, TwentyEntriesFitTheTwentyFirstEndsTheRun) {
  std::string twenty;
  for (int k = 0; k < 20; ++k)
    twenty += std::string("f").append(std::to_string(k)) + ".grd 0 0 1440 180 40 1950 2000\n";
  {
    // The limit counts entries: the header, the blank line and the trailing comment do not use up
    // any of the twenty.
    list_fixture f("; header\n" + twenty + "\n; trailing comment\n");
    f.read();
    EXPECT_EQ(f.entries.size(), 20u);
    // The names f0 to f19 show that the entries keep the order of the lines.
    EXPECT_EQ(f.entries[19].fname, "f19.grd");
  }
  {
    // Reported before the 21st line is read, whatever it holds.
    list_fixture f("; header\n" + twenty + "; comment\nnot even 1.5 numbers\n" + kGood + "\n");
    fatal_error e = expect_fatal([&] { f.read(); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), f.at_line(23));
    EXPECT_EQ(e.message(), "More than 20 entries in the control list");
  }
}

TEST(ControlList, FaultyEntryLines) {
  // A line is first read as a whole, then checked. src_code must fit 8 bits, so 128 fails in
  // reading, while -1 is read and then refused for its value. A ';' after a blank starts no
  // comment but separates items: the name stays empty, and in " ;abc" the abc becomes item 2. Tabs
  // alone do not make a blank line either. The checks run in the order name, src_code, col0, ncol,
  // row0, nrow, columns before rows, and the first that fails is reported.
  struct {
    std::string line;
    std::string message;
  } cases[] = {
      // Free-format faults.
      {"\t\t", "End of file"},
      {"a.grd 0 0 1440 180 40 1950", "End of file"},
      {" ;abc 0 0 1440 180 40 1950 2000", "Bad integer for item 2 in list input"},
      {"a.grd 0 0 1440 180 x 1950 2000", "Bad integer for item 6 in list input"},
      {"a.grd 0 0 1440 180 128 1950 2000", "Integer overflow while reading item 6"},
      {"a.grd 0 0 1440 180 -129 1950 2000", "Integer overflow while reading item 6"},
      // A CR is dropped only directly before the LF.
      {"a.grd 0 0 1440 180 40 1950 2000\r ", "Bad integer for item 8 in list input"},
      {"'a.grd 0 0 1440 180 40 1950 2000", "End of file"},
      // No file name.
      {",0,0,1440,180,40,1950,2000", "Entry without a file name"},
      {" ; 0 0 1440 180 40 1950 2000", "Entry without a file name"},
      {"/ a.grd 0 0 1440 180 40 1950 2000", "Entry without a file name"},
      {"'' 0 0 1440 180 40 1950 2000", "Entry without a file name"},
      {"'   ' 0 0 1440 180 40 1950 2000", "Entry without a file name"},
      // Code and window limits.
      {"a.grd 0 0 1440 180 -1 1950 2000", "Field 'src_code' = -1 lies below 0"},
      {"a.grd 1500 0 1440 180 40 1950 2000", "Field 'col0' = 1500 lies outside 0..1439"},
      {"a.grd 1440 0 1 180 40 1950 2000", "Field 'col0' = 1440 lies outside 0..1439"},
      {"a.grd -1 0 1440 180 40 1950 2000", "Field 'col0' = -1 lies outside 0..1439"},
      {"a.grd 0 0 0 180 40 1950 2000", "Field 'ncol' = 0 lies outside 1..1440"},
      {"a.grd 0 0 1441 180 40 1950 2000", "Field 'ncol' = 1441 lies outside 1..1440"},
      {"a.grd 0 -1 1440 180 40 1950 2000", "Field 'row0' = -1 lies below 0"},
      {"a.grd 0 0 1440 0 40 1950 2000", "Field 'nrow' = 0 lies below 1"},
      {"a.grd 0 0 1440 -3 40 1950 2000", "Field 'nrow' = -3 lies below 1"},
      // An unenclosed name ends at the slash; the numbers then read 0.
      {"dir/a.grd 0 0 1440 180 40 1950 2000", "Field 'ncol' = 0 lies outside 1..1440"},
      // Several faults in one line: the name, the code, then the window.
      {"'' -1 -1 0 0 -1 0 0", "Entry without a file name"},
      {"a.grd -1 -1 0 0 -1 0 0", "Field 'src_code' = -1 lies below 0"},
      {"a.grd -1 -1 0 0 1 0 0", "Field 'col0' = -1 lies outside 0..1439"},
      {"a.grd 0 -1 0 0 1 0 0", "Field 'ncol' = 0 lies outside 1..1440"},
      {"a.grd 0 -1 1 0 1 0 0", "Field 'row0' = -1 lies below 0"},
  };
  for (const auto& c : cases) {
    // The faulty line is the fourth, after a comment, a valid entry and an empty line, so the
    // number checked below shows that all kinds of lines are counted. A valid entry follows it, so
    // the fault is not at the end of the file.
    list_fixture f("; list\n" + kGood + "\r\n\n" + c.line + "\n" + kGood + "\n");
    fatal_error e = expect_fatal([&] { f.read(); });
    EXPECT_EQ(e.status(), 2) << c.line;
    EXPECT_EQ(e.where(), f.at_line(4)) << c.line;
    EXPECT_EQ(e.message(), c.message) << c.line;
  }
}

TEST(ControlList, FirstFaultyLineWins) {
  struct {
    std::string list;
    int line;
    std::string message;
  } cases[] = {
      {kGood + "\na.grd 1500 0 1440 180 40 1950 2000\na.grd 0 0 1440 180 x 1950 2000\n", 2,
       "Field 'col0' = 1500 lies outside 0..1439"},
      {kGood + "\na.grd 0 0 1440 180 x 1950 2000\na.grd 1500 0 1440 180 40 1950 2000\n", 2,
       "Bad integer for item 6 in list input"},
      {"; c\n\n, 0 0 1440 180 40 1950 2000\n" + kGood + " 7 x\na.grd\n", 3, "Entry without a file name"},
  };
  for (const auto& c : cases) {
    list_fixture f(c.list);
    fatal_error e = expect_fatal([&] { f.read(); });
    EXPECT_EQ(e.where(), f.at_line(c.line));
    EXPECT_EQ(e.message(), c.message);
  }

  // A fault before the 21st entry line is the one reported.
  std::string list;
  // 25 entry lines exceed the limit of 20, but k == 4 is the fifth line and has ncol 0. Its fault
  // comes first, so the limit is not what is reported.
  for (int k = 0; k < 25; ++k) list += (k == 4 ? "bad.grd 0 0 0 1 1 1 1" : kGood) + "\n";
  list_fixture f(list);
  fatal_error e = expect_fatal([&] { f.read(); });
  EXPECT_EQ(e.where(), f.at_line(5));
  EXPECT_EQ(e.message(), "Field 'ncol' = 0 lies outside 1..1440");
}

TEST(ControlList, MissingListIsReported) {
  scratch_dir dir;
  // The name lies in a fresh folder and nothing is written to it; list_fixture would create the
  // file. With no line to point at, the error's place is "control list" and the file name moves
  // into the message.
  const std::string name = dir.file("ctl_ct.txt");
  fatal_error e = expect_fatal([&] { read_ctl_list(name); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "control list");
  EXPECT_EQ(e.message(), "File '" + name + "' does not exist");
}

TEST(ControlList, EchoLines) {
  // The name is written as it is, without padding or cut, followed by seven numbers of five
  // columns each. Full fields touch: 12345 follows "a.grd" directly, and -9999 and 99999 give
  // "-999999999". -10000 and 100000 need six characters and become asterisks.
  struct {
    const char* fname;
    int8_t src_code;
    int32_t col0, row0, ncol, nrow, yy_first, yy_last;
    std::string line;
  } cases[] = {
      {"aari_1950.grd", 40, 0, 0, 1440, 180, 1950, 2000, "aari_1950.grd    0    0 1440  180   40 1950 2000"},
      {"a.grd", 127, 12345, 5000, 1, 1, -9999, 99999, "a.grd12345 5000    1    1  127-999999999"},
      {"  x", -128, -1, 0, 0, 0, -10000, 100000, "  x   -1    0    0    0 -128**********"},
      {"", 0, 0, 0, 0, 0, 0, 0, "    0    0    0    0    0    0    0"},
  };
  for (const auto& c : cases) {
    ctl_entry e;
    e.fname = c.fname;
    // src_code comes second in the table but is printed after nrow, as in the list line.
    e.src_code = c.src_code;
    e.col0 = c.col0;
    e.row0 = c.row0;
    e.ncol = c.ncol;
    e.nrow = c.nrow;
    e.yy_first = c.yy_first;
    e.yy_last = c.yy_last;
    EXPECT_EQ(entry_echo_line(e), c.line);
    // Seven numbers of five columns make 35 characters after the name, whatever the values. This
    // checks the expected text itself, where a miscounted blank is easy to miss.
    EXPECT_EQ(c.line.size(), e.fname.size() + 35);
  }
}

// The echo lines of the entries read, as the run writes them after the
// header of its run log.
TEST(ControlList, EntriesReadAreEchoedToTheRunLog) {
  // The second name is quoted in the list because it holds a blank; the echo shows it without
  // quotes, so an echo line cannot in general be used as a list line.
  list_fixture f("; c\r\n" + kGood + "\r\n'my file.grd' 5 6 7 8 9 10 11\r\n");
  f.read();
  ASSERT_EQ(f.entries.size(), 2u);
  out_file file;
  // The log goes into the fixture's own scratch folder, beside the list.
  file.open(f.dir.file("params.txt"), "run log");
  run_log log(file);
  log.line("header");
  for (const ctl_entry& e : f.entries) log.line(entry_echo_line(e));
  // The log file has to be closed before it is read back for the comparison.
  file.close();
  EXPECT_EQ(read_file(f.dir.file("params.txt")),
            "header\r\n"
            "aari_1950.grd    0    0 1440  180   40 1950 2000\r\n"
            "my file.grd    5    6    7    8    9   10   11\r\n");
}

}  // namespace
}  // namespace icecomp
