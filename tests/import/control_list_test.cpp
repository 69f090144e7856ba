#include "import/control_list.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace icecomp::import {
namespace {

ctl_entry entry_of(const std::string& name) {
  ctl_entry e;
  e.fname = name;
  e.col0 = 1000;
  e.row0 = 20;
  e.ncol = 300;
  e.nrow = 60;
  e.src_code = 50;
  e.yy_first = 2012;
  e.yy_last = 2013;
  return e;
}

TEST(ControlList, EntryReplacedOrAddedKeepingEveryOtherLine) {
  testing::scratch_dir dir;
  const std::string out = dir.file("cis.grd");
  struct {
    std::string before, after;
  } const cases[] = {
      // Replaced in place: comments, blank lines, odd spacing and CR LF kept.
      {"; services\r\n\r\n  aari.grd 0 0 1440 180 40 1950 2000 / old\r\n\"" + out +
           "\",1,2,3,4,5,1990,1991\r\n;end\r\n",
       "; services\r\n\r\n  aari.grd 0 0 1440 180 40 1950 2000 / old\r\n'" + out +
           "' 1000 20 300 60 50 2012 2013\r\n;end\r\n"},
      // Added at the end, with the list's own line end.
      {"; a list\r\naari.grd 0 0 1440 180 40 1950 2000\r\n",
       "; a list\r\naari.grd 0 0 1440 180 40 1950 2000\r\n'" + out + "' 1000 20 300 60 50 2012 2013\r\n"},
      {"aari.grd 0 0 1440 180 40 1950 2000",
       "aari.grd 0 0 1440 180 40 1950 2000\n'" + out + "' 1000 20 300 60 50 2012 2013\n"},
      {"", "'" + out + "' 1000 20 300 60 50 2012 2013\n"},
  };
  for (const auto& c : cases) {
    int entries = 0;
    const auto match = find_entry("ctl.txt", c.before, out, entries);
    EXPECT_EQ(updated_control_list(c.before, match, entry_line(entry_of(out))), c.after) << c.before;
  }
}

TEST(ControlList, SameFileByAnotherName) {
  testing::scratch_dir dir;
  testing::write_file(dir.file("cis.grd"), "");
  // Quoted, as a name with slashes must be.
  const std::string text = "; x\n'" + dir.path().string() + "/./sub/../cis.grd' 0 0 1 1 50 2000 2000\n";
  int entries = 0;
  const auto match = find_entry("ctl.txt", text, dir.file("cis.grd"), entries);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->entry.ncol, 1);
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(find_entry("ctl.txt", text, dir.file("other.grd"), entries).has_value());
}

TEST(ControlList, NamesThatWouldChangeTheList) {
  // Quoting keeps blanks, commas, slashes, asterisks and quotes in the name.
  const std::string odd = "a b,c;d/2*e'f.grd";
  const std::string line = entry_line(entry_of(odd));
  EXPECT_EQ(line, "'a b,c;d/2*e''f.grd' 1000 20 300 60 50 2012 2013");
  int entries = 0;
  const auto match = find_entry("ctl.txt", line + "\n", odd, entries);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->entry.fname, odd);

  EXPECT_NE(
      testing::expect_fatal([] { entry_line(entry_of(std::string(240, 'x'))); }).message().find("too long"),
      std::string::npos);
  EXPECT_NE(testing::expect_fatal([] { entry_line(entry_of("x.grd ")); }).message().find("blank"),
            std::string::npos);
  // A second entry of the same file is named.
  const fatal_error twice =
      testing::expect_fatal([&] { find_entry("ctl.txt", line + "\n;\n" + line + "\n", odd, entries); });
  EXPECT_EQ(twice.where(), "ctl.txt:3");
  EXPECT_NE(twice.message().find("first is on line 1"), std::string::npos) << twice.message();
  // A faulty line of the list is named, not passed over.
  const fatal_error e =
      testing::expect_fatal([&] { find_entry("ctl.txt", "; x\na.grd 1 x\n", odd, entries); });
  EXPECT_EQ(e.where(), "ctl.txt:2");
}

}  // namespace
}  // namespace icecomp::import
