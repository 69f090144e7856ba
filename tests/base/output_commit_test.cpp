// The commit of an output set: a rename that fails at any position puts
// every final name back as it was (with and without hard links), the first
// output is renamed last, a replaced file keeps its rights, an abandoned
// set leaves no file, and the early checks refuse a name given twice in
// any spelling and a file that may not be replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "files/output_set.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::expect_fatal;
using testing::folder_copy;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// Three old outputs and one new name: the run log first, as a run makes it.
const std::vector<std::string> kNames = {"params.txt", "a.dat", "b.dat", "c.dat"};

void lay_old_set(const scratch_dir& dir) {
  write_file(dir.file("params.txt"), "old log");
  write_file(dir.file("a.dat"), "old a");
  write_file(dir.file("c.dat"), "old c");
}

void write_new_set(output_set& outputs, const scratch_dir& dir) {
  for (const std::string& name : kNames)
    outputs.create(dir.file(name), "output " + name).write("new " + name);
}

struct rename_case {
  int position;
  bool links;  // whether the file system gives old files a second name
};

class FailedRename : public ::testing::TestWithParam<rename_case> {};

TEST_P(FailedRename, PutsEveryFinalNameBack) {
  const rename_case& c = GetParam();
  scratch_dir dir;
  lay_old_set(dir);
  const auto before = folder_copy(dir);
  testing::faulty_file_system fs;
  if (!c.links) fs.fail_links(EPERM);
  fs.fail_nth_rename(c.position, EIO);
  {
    output_set outputs(fs);
    write_new_set(outputs, dir);
    const fatal_error e = expect_fatal([&] { outputs.commit(); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_TRUE(e.message().starts_with("Cannot rename the finished output onto '")) << e.message();
    EXPECT_TRUE(e.message().ends_with(": Input/output error; every output was left as it was"))
        << e.message();
  }
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

// With links the four renames of the commit; without, the three old files
// are first moved aside, so seven renames.
std::vector<rename_case> rename_cases() {
  std::vector<rename_case> cases;
  for (int k = 1; k <= 4; ++k) cases.push_back({k, true});
  for (int k = 1; k <= 7; ++k) cases.push_back({k, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Positions, FailedRename, ::testing::ValuesIn(rename_cases()),
                         [](const ::testing::TestParamInfo<rename_case>& info) {
                           return std::string(info.param.links ? "Linked" : "MovedAside") +
                                  std::to_string(info.param.position);
                         });

TEST(Commit, RenamesTheFirstOutputLastAndKeepsNoCopy) {
  for (const bool links : {true, false}) {
    scratch_dir dir;
    lay_old_set(dir);
    testing::faulty_file_system fs;
    if (!links) fs.fail_links(EPERM);
    {
      output_set outputs(fs);
      write_new_set(outputs, dir);
      outputs.commit();
    }
    const std::vector<std::string> onto = fs.renamed_onto();
    ASSERT_FALSE(onto.empty());
    EXPECT_EQ(onto.back(), dir.file("params.txt"));
    std::map<std::string, std::string> expected;
    for (const std::string& name : kNames) expected[name] = "new " + name;
    EXPECT_EQ(folder_copy(dir), expected);
  }
}

TEST(Commit, SyncedCommitGivesTheSameFiles) {
  scratch_dir dir;
  lay_old_set(dir);
  {
    output_set outputs;
    outputs.sync_to_disk(true);
    write_new_set(outputs, dir);
    outputs.commit();
  }
  EXPECT_EQ(read_file(dir.file("a.dat")), "new a.dat");
  EXPECT_EQ(read_file(dir.file("b.dat")), "new b.dat");
}

TEST(Commit, ReplacedFileKeepsItsRights) {
  scratch_dir dir;
  write_file(dir.file("a.dat"), "old");
  ASSERT_EQ(chmod(dir.file("a.dat").c_str(), 0640), 0);
  {
    output_set outputs;
    outputs.create(dir.file("a.dat"), "output").write("new");
    outputs.commit();
  }
  struct stat st;
  ASSERT_EQ(stat(dir.file("a.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(dir.file("a.dat")), "new");
}

TEST(Commit, AbandonedSetLeavesEveryFileAsItWas) {
  scratch_dir dir;
  lay_old_set(dir);
  const auto before = folder_copy(dir);
  {
    output_set outputs;
    write_new_set(outputs, dir);
    outputs.create_path(dir.file("d.nc"), "NetCDF file");
    outputs.abandon();
  }
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

// Two names of one file, given as outputs of one set.
struct twice_case {
  const char* name;
  std::string first, second;
  bool existing;  // the file is there before the run
};

class NamedTwice : public ::testing::TestWithParam<twice_case> {};

TEST_P(NamedTwice, IsRefusedWhateverTheSpelling) {
  const twice_case& c = GetParam();
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("sub"));
  if (c.existing) {
    write_file(dir.file("x.dat"), "old");
    ASSERT_EQ(link(dir.file("x.dat").c_str(), dir.file("hard.dat").c_str()), 0);
    ASSERT_EQ(symlink("x.dat", dir.file("soft.dat").c_str()), 0);
  }
  const auto before = folder_copy(dir);
  {
    output_set outputs;
    outputs.create(dir.file(c.first), "first output");
    const fatal_error e = expect_fatal([&] { outputs.create_path(dir.file(c.second), "second output"); });
    EXPECT_EQ(e.where(), "second output");
    EXPECT_EQ(e.message(), "File '" + dir.file(c.second) + "' is named twice as an output of this run");
  }
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, NamedTwice,
                         ::testing::Values(twice_case{"Same", "x.dat", "x.dat", false},
                                           twice_case{"DotSlash", "x.dat", "./x.dat", false},
                                           twice_case{"ThroughSubFolder", "x.dat", "sub/../x.dat", false},
                                           twice_case{"DoubledSlash", "sub/x.dat", "sub//x.dat", false},
                                           twice_case{"HardLink", "x.dat", "hard.dat", true},
                                           twice_case{"SymbolicLink", "soft.dat", "x.dat", true}),
                         [](const ::testing::TestParamInfo<twice_case>& info) { return info.param.name; });

// Sets the file's attribute flags; false where the file system has none.
bool set_flags(const std::string& path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

TEST(EarlyCheck, ImmutableOrReadOnlyFileIsNotReplaced) {
  scratch_dir dir;
  write_file(dir.file("ro.dat"), "old");
  ASSERT_EQ(chmod(dir.file("ro.dat").c_str(), 0444), 0);
  {
    output_set outputs;
    const fatal_error e = expect_fatal([&] { outputs.create(dir.file("ro.dat"), "output"); });
    EXPECT_EQ(e.message(), "Permission denied trying to open file '" + dir.file("ro.dat") + "'");
  }
  write_file(dir.file("fixed.dat"), "old");
  if (!set_flags(dir.file("fixed.dat"), FS_IMMUTABLE_FL)) GTEST_SKIP() << "no immutable files here";
  {
    output_set outputs;
    const fatal_error e = expect_fatal([&] { outputs.create(dir.file("fixed.dat"), "output"); });
    EXPECT_EQ(e.message(), "Permission denied trying to open file '" + dir.file("fixed.dat") + "'");
  }
  set_flags(dir.file("fixed.dat"), 0);
  EXPECT_EQ(read_file(dir.file("fixed.dat")), "old");
}

// Another user's file in a sticky folder (/tmp) may not be replaced: the
// rename would fail with EPERM, so the early check refuses it.
TEST(EarlyCheck, OtherUsersFileInAStickyFolderIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  scratch_dir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir.file("shared"));
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
  write_file(dir.file("shared/root.dat"), "old");
  ASSERT_EQ(chmod(dir.file("shared/root.dat").c_str(), 0666), 0);
  const pid_t child = fork();
  if (child == 0) {
    // As "nobody": may write the file, may not replace it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    try {
      output_set outputs;
      outputs.create(dir.file("shared/root.dat"), "output");
      _exit(4);
    } catch (const fatal_error& e) {
      _exit(e.message() == "Permission denied trying to open file '" + dir.file("shared/root.dat") + "'" ? 0
                                                                                                         : 5);
    }
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir.file("shared/root.dat")), "old");
}

}  // namespace
}  // namespace icecomp
