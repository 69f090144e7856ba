// No mixed set at any moment in the real executable: a rename that fails
// in the commit puts every output back; two runs into the same folder never
// both write; leftovers of ended runs are removed with one warning; two
// spellings of one name are refused; devices stay devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "commit_fixture.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::folder_copy;
using testing::HeldRun;
using testing::kOutputs;
using testing::kRunArgs;
using testing::lay_inputs_and_old_outputs;
using testing::own_files_in;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::write_file;

std::vector<std::string> join_args(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConcurrentRuns, SecondRunIntoTheSameFolderIsRefusedAtOnce) {
  scratch_dir dir;
  lay_inputs_and_old_outputs(dir);
  HeldRun held(dir);
  testing::background_run* first = held.start(kRunArgs);
  ASSERT_GT(first->pid(), 0);
  // Another folder's outputs, but the series into this one.
  std::filesystem::create_directory(dir.file("other"));
  const auto before = folder_copy(dir);
  const run_result second =
      run_icecomp({"-y", "1,1950,1,1950", "-o", "other/x", "--series", "s2.csv"}, dir.path().string());
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "output folder '.'\nIt is in use by another run (process " +
                            std::to_string(first->pid()) +
                            ", icecomp); wait until that run ends, or give output names in another folder\n");
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
  held.release();
  const run_result r = first->finish(std::chrono::seconds(30));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(own_files_in(dir), 0);
}

// Sets the file's attribute flags; false where the file system has none.
bool set_flags(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// A final name made immutable after the early checks: its rename in the
// commit fails, and every output is put back.
TEST(FailedRenameInTheCommit, LeavesTheOldSetWhole) {
  for (const char* blocked : {"ct_blended_mea.dat", "ct_blended_src.tsv", "s.csv", "params.txt"}) {
    scratch_dir dir;
    lay_inputs_and_old_outputs(dir);
    HeldRun held(dir);
    const auto before = folder_copy(dir);
    testing::background_run* run = held.start(kRunArgs);
    ASSERT_GT(run->pid(), 0);
    if (!set_flags(dir.file(blocked), FS_IMMUTABLE_FL)) {
      held.release();
      run->finish(std::chrono::seconds(30));
      GTEST_SKIP() << "no immutable files here";
    }
    held.release();
    const run_result r = run->finish(std::chrono::seconds(30));
    set_flags(dir.file(blocked), 0);
    EXPECT_EQ(r.status, 2) << blocked;
    EXPECT_TRUE(r.err.ends_with("Cannot rename the finished output onto '" + std::string(blocked) +
                                "': Operation not permitted; every output was left as it was\n"))
        << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << blocked;
    EXPECT_EQ(own_files_in(dir), 0) << blocked;
  }
}

// A temporary taken from under the run after the early checks (its writer
// goes on writing the unnamed file): the rename onto its final name finds
// no file, first, in the middle and last of the commit (the run log).
TEST(FailedRenameInTheCommit, MissingTemporaryPutsEveryNameBack) {
  struct position {
    const char* name;
    int n;  // the output's number in its temporary's name
  };
  for (const position& p : {position{"ct_blended_mea.dat", 1}, position{"ct_blended_max.tsv", 8},
                            position{"s.csv", 11}, position{"params.txt", 0}}) {
    scratch_dir dir;
    lay_inputs_and_old_outputs(dir);
    HeldRun held(dir);
    const auto before = folder_copy(dir);
    testing::background_run* run = held.start(kRunArgs);
    ASSERT_GT(run->pid(), 0);
    const std::string temporary =
        ".icecomp-" + std::to_string(run->pid()) + "-" + std::to_string(p.n) + ".tmp";
    ASSERT_TRUE(std::filesystem::remove(dir.file(temporary))) << temporary;
    held.release();
    const run_result r = run->finish(std::chrono::seconds(30));
    EXPECT_EQ(r.status, 2) << p.name;
    EXPECT_TRUE(r.err.ends_with("Cannot rename the finished output onto '" + std::string(p.name) +
                                "': No such file or directory; every output was left as it was\n"))
        << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << p.name;
    EXPECT_EQ(own_files_in(dir), 0) << p.name;
  }
}

TEST(Leftovers, NextRunRemovesThemWithOneWarning) {
  scratch_dir dir;
  testing::lay_empty_inputs(dir);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  write_file(dir.file(".icecomp-" + dead + "-0.tmp"), std::string(3 << 20, 'x'));
  write_file(dir.file(".icecomp-" + dead + "-1.tmp"), "x");
  const run_result r = run_icecomp({"-y", "1,1950,1,1950", "--quiet"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "icecomp: warning: removed 2 temporary files left by ended runs; 3 MB of disk space came back\n");
  EXPECT_EQ(own_files_in(dir), 0);
}

// A run killed outright (SIGKILL) leaves its temporaries, but its folder
// lock dies with it: the next run goes ahead, removes them and says so.
TEST(Leftovers, OfAKilledRunDoNotBlockTheNextRun) {
  scratch_dir dir;
  lay_inputs_and_old_outputs(dir);
  {
    HeldRun held(dir);
    testing::background_run* run = held.start(kRunArgs);
    ASSERT_GT(run->pid(), 0);
    ASSERT_EQ(kill(run->pid(), SIGKILL), 0);
    EXPECT_EQ(run->finish(std::chrono::seconds(30)).status, 128 + SIGKILL);
  }
  ASSERT_EQ(own_files_in(dir), kOutputs);
  ASSERT_EQ(std::filesystem::remove(dir.file("held.grd")), true);
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  const run_result r = run_icecomp(join_args(kRunArgs, {}), dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("icecomp: warning: removed 12 temporary files left by ended runs; "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(" MB of disk space came back\n")) << r.err;
  EXPECT_EQ(own_files_in(dir), 0);
}

TEST(OutputNames, TwoSpellingsOfOneNewFileAreRefused) {
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o", "./out", "--netcdf", "out_num.dat"},
       "NetCDF file\nFile 'out_num.dat' is named twice as an output of this run\n"},
      {{"--netcdf", "out.nc", "--series", "./out.nc"},
       "series file\nFile './out.nc' is named twice as an output of this run\n"},
      {{"--series", "mosaic_blended.src"},
       "series file\nOutput file 'mosaic_blended.src' is also an input of this run (blended archive "
       "'mosaic_blended.src'); give the output another name\n"},
      {{"--series", "nosuch/s.csv"},
       "series file\nFolder 'nosuch/' of file 'nosuch/s.csv' does not exist; create it or give a name in an "
       "existing folder\n"},
      {{"--series", "./ctl_ct.txt"},
       "series file\nOutput file './ctl_ct.txt' is also an input of this run (control list 'ctl_ct.txt'); "
       "give "
       "the output another name\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    testing::lay_empty_inputs(dir);
    const auto before = folder_copy(dir);
    std::vector<std::string> args = {"-y", "1,1950,1,1950"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = run_icecomp(args, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(changes(before, folder_copy(dir)), "");
  }
}

TEST(OutputNames, DeviceStaysADeviceAndADanglingLinkIsWrittenThrough) {
  scratch_dir dir;
  testing::lay_empty_inputs(dir);
  ASSERT_EQ(symlink("made.csv", dir.file("link.csv").c_str()), 0);
  const run_result r =
      run_icecomp({"-y", "1,1950,1,1950", "--series", "/dev/null", "--netcdf", "n.nc"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // Standard output is a pipe here: the series arrives through it.
  const run_result piped =
      run_icecomp({"-y", "1,1950,1,1950", "--quiet", "--series", "/dev/stdout"}, dir.path().string());
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("year,month,")) << piped.out;
  const run_result through =
      run_icecomp({"-y", "1,1950,1,1950", "--series", "link.csv"}, dir.path().string());
  ASSERT_EQ(through.status, 0) << through.err;
  ASSERT_EQ(lstat(dir.file("link.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(read_file(dir.file("made.csv")).starts_with("year,month,"));
}

}  // namespace
}  // namespace icecomp
