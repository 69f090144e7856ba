#include "import/control_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/faulty_file_system.h"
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

// The importer reads the list once, and as icecomp reads it: the entries
// and their lines come with the text, and a list icecomp refuses is refused
// with icecomp's message.
TEST(ControlList, ReadOnceAsIcecompReadsIt) {
  testing::scratch_dir dir;
  const std::string list = dir.file("ctl.txt");
  const std::string out = dir.file("cis.grd");
  const std::string text = "; x\r\naari.grd 0 0 1440 180 40 1950 2000\r\n'" + out + "' 1 2 3 4 5 1990 1991\n";
  testing::write_file(list, text);
  testing::faulty_file_system fs;
  fs.only_nth_file(list, 2);
  fs.fail_read_after(list, 0);  // a second reading would fail
  const control_list_text read = read_control_list(list, fs);
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.text, text);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].entry.fname, "aari.grd");
  EXPECT_EQ(read.entries[1].line.number, 3);
  const auto match = find_entry(read, out, fs);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(text.substr(match->line_begin, match->line_end - match->line_begin),
            "'" + out + "' 1 2 3 4 5 1990 1991");

  struct {
    std::string list;
    std::string where;
    std::string message;
  } const refused[] = {
      {"a.grd 0 0 1440 180 -1 1950 2000\n", list + ":1", "Field 'src_code' = -1 lies below 0"},
      {"; x\n'' 0 0 1 1 1 1 1\n", list + ":2", "Entry without a file name"},
      {[] {
         std::string many;
         for (int k = 0; k < 21; ++k) {
           many += 'a';
           many += std::to_string(k);
           many += ".grd 0 0 1 1 1 1 1\n";
         }
         return many;
       }(),
       list + ":21", "More than 20 entries in the control list"},
  };
  for (const auto& c : refused) {
    testing::write_file(list, c.list);
    const fatal_error e = testing::expect_fatal([&] { read_control_list(list); });
    EXPECT_EQ(e.where(), c.where);
    EXPECT_EQ(e.message(), c.message);
  }
}

// Each call on the list goes through the file system: a missing list is a
// new one, a status that fails otherwise is no missing list (the list is
// not replaced by the new entry alone), and a list that cannot be opened or
// read ends the run naming it.
TEST(ControlList, FailingCallsOnTheList) {
  using call = testing::faulty_file_system::call;
  testing::scratch_dir dir;
  const std::string list = dir.file("ctl.txt");
  testing::write_file(list, "aari.grd 0 0 1440 180 40 1950 2000\n");
  {
    testing::faulty_file_system fs;
    fs.fail_call(call::stat, list, ENOENT);
    const control_list_text read = read_control_list(list, fs);
    EXPECT_FALSE(read.exists);
    EXPECT_TRUE(read.entries.empty());
  }
  {
    testing::faulty_file_system fs;
    fs.fail_call(call::stat, list, EIO);
    const control_list_text read = read_control_list(list, fs);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.entries.size(), 1u);
  }
  struct {
    const char* name;
    std::function<void(testing::faulty_file_system&)> fault;
    std::string message;
  } const faults[] = {
      {"open", [&](auto& fs) { fs.fail_call(call::open, list, EACCES); },
       "Permission denied trying to open file '" + list + "'"},
      {"read", [&](auto& fs) { fs.fail_read_after(list, 10); },
       "Error reading file '" + list + "': Input/output error"},
  };
  for (const auto& f : faults) {
    testing::faulty_file_system fs;
    f.fault(fs);
    const fatal_error e = testing::expect_fatal([&] { read_control_list(list, fs); });
    EXPECT_EQ(e.status(), kExitError) << f.name;
    EXPECT_EQ(e.where(), "control list") << f.name;
    EXPECT_EQ(e.message(), f.message) << f.name;
  }
}

// Entries name the same file when the file system says they are one file
// (a second name of it), or when their paths are the same once normalised.
TEST(ControlList, SameFileAsTheFileSystemSaysIt) {
  using call = testing::faulty_file_system::call;
  testing::scratch_dir dir;
  const std::string out = dir.file("cis.grd");
  testing::write_file(out, "");
  std::filesystem::create_hard_link(out, dir.file("second.grd"));
  control_list_text list;
  list.name = "ctl.txt";
  list.entries.push_back({entry_of(dir.file("second.grd")), {}});
  EXPECT_TRUE(find_entry(list, out).has_value());
  testing::faulty_file_system fs;
  fs.fail_call(call::stat, out, EIO);
  EXPECT_FALSE(find_entry(list, out, fs).has_value());
  list.entries.front().entry.fname = dir.path().string() + "/./cis.grd";
  EXPECT_TRUE(find_entry(list, out, fs).has_value());
}

}  // namespace
}  // namespace icecomp::import
