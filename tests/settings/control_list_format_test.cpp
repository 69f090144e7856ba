// The control list's one format: the lines both readers see (their text and
// where they lie in the list), and the entry line as written, read back.
#include "settings/control_list_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;

// Every line of `text` as the reader hands it out.
std::vector<ctl_line> lines_of(const std::string& text) {
  ctl_line_reader reader(ctl_line_reader::text_source(text), "ctl.txt");
  std::vector<ctl_line> lines;
  ctl_line line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

TEST(ControlListFormat, LinesTheirTextAndWhereTheyLie) {
  const std::string long_line(65535, 'x');  // its CR ends the first block, its LF begins the next
  struct {
    std::string list;
    std::vector<std::string> texts;
    std::vector<std::pair<size_t, size_t>> places;  // begin, end
  } const cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}, {{0, 1}, {3, 4}, {5, 6}}},
      // A CR not before an LF stays; so does a last line's CR.
      {"a\rb\r\n\r", {"a\rb", "\r"}, {{0, 3}, {5, 6}}},
      {"\n\n", {"", ""}, {{0, 0}, {1, 1}}},
      {"", {}, {}},
      {long_line + "\r\nz\n", {std::string(kControlLineChars, 'x'), "z"}, {{0, 65535}, {65537, 65538}}},
  };
  for (const auto& c : cases) {
    const std::vector<ctl_line> lines = lines_of(c.list);
    ASSERT_EQ(lines.size(), c.texts.size()) << c.list.substr(0, 20);
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].number, int64_t(k) + 1);
      EXPECT_EQ(lines[k].text, c.texts[k]) << k;
      EXPECT_EQ(lines[k].begin, c.places[k].first) << k;
      EXPECT_EQ(lines[k].end, c.places[k].second) << k;
    }
  }
}

TEST(ControlListFormat, EntryLinesAmongBlanksAndComments) {
  struct {
    const char* text;
    bool entry;
  } const cases[] = {
      {"", false},       {"   ", false}, {";x", false},   {"; a.grd 0 0 1 1 1 1 1", false},
      {" ;a.grd", true}, {"\t", true},   {"a.grd", true}, {"\r", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_entry_line(c.text), c.entry) << '"' << c.text << '"';
}

// What the importer writes, icecomp reads as the same entry, whatever the
// name holds.
TEST(ControlListFormat, WrittenEntryLinesReadBackAsTheEntry) {
  for (const std::string name : {"a.grd", "cis files/hb,2*x;y.grd", "it's \"q\".grd", "  lead.grd"}) {
    ctl_entry e;
    e.fname = name;
    e.col0 = 1439;
    e.row0 = 179;
    e.ncol = 1440;
    e.nrow = 1;
    e.src_code = 127;
    e.yy_first = 1000;
    e.yy_last = 9999;
    const ctl_entry back = read_entry_line(entry_line(e), "ctl.txt:1");
    EXPECT_EQ(back.fname, e.fname);
    EXPECT_EQ(back.col0, e.col0);
    EXPECT_EQ(back.row0, e.row0);
    EXPECT_EQ(back.ncol, e.ncol);
    EXPECT_EQ(back.nrow, e.nrow);
    EXPECT_EQ(back.src_code, e.src_code);
    EXPECT_EQ(back.yy_first, e.yy_first);
    EXPECT_EQ(back.yy_last, e.yy_last);
  }
  // The longest name that fits: the line is 250 characters and reads back.
  ctl_entry e;
  e.ncol = 1;
  e.nrow = 1;
  e.fname = std::string(kControlLineChars - std::string("'' 0 0 1 1 0 0 0").size(), 'n');
  const std::string line = entry_line(e);
  EXPECT_EQ(line.size(), kControlLineChars);
  EXPECT_EQ(read_entry_line(line, "ctl.txt:1").fname, e.fname);
  e.fname += 'n';
  EXPECT_EQ(expect_fatal([&] { entry_line(e); }).message(),
            "File name too long for a control list line (icecomp reads 250 characters); give a shorter name");
}

}  // namespace
}  // namespace icecomp
