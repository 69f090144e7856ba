// No mixed set at any moment: a signal that arrives during the commit
// waits for it and the run ends complete; a rename that fails in the
// commit of the real executable puts every output back; two runs into the
// same folder never both write; leftovers of ended runs are removed with
// one warning; two spellings of one name are refused.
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
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/interrupts.h"
#include "run.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::folder_copy;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::write_file;

const std::vector<std::string> kRunArgs = {"-y", "1,1950,1,1950", "-p",   "1", "-tsv",
                                           "1",  "--series",      "s.csv"};
// The run log, five byte grids, five CPT files and the series.
constexpr int kOutputs = 12;

// One entry with one record, an empty archive, and the outputs of an
// earlier run.
void lay_inputs_and_old_outputs(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  write_file(dir.file("r.grd"), make_record("15.01.1950", 2, 2, {10, 20, 30, 40}));
  write_file(dir.file("mosaic_blended.dat"), "");
  write_file(dir.file("mosaic_blended.src"), "");
  const run_result r =
      run_icecomp({"-y", "1,1950,2,1950", "-p", "1", "-tsv", "1", "--series", "s.csv"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
}

std::vector<std::string> join_args(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int own_files_in(const scratch_dir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    if (e.path().filename().string().starts_with(".icecomp-")) ++n;
  }
  return n;
}

// Runs the sequence in a child process with the interrupt thread of a
// program's main, `sig` sent to itself just before the `n`-th rename of
// the commit; returns the child's status and what it wrote on stderr.
run_result run_signalled_in_commit(const scratch_dir& dir, int sig, int n) {
  scratch_dir log_dir;
  const std::string err_path = log_dir.file("stderr");
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(90);
    take_interrupts_in_one_thread();
    testing::faulty_file_system fs;
    fs.before_nth_rename(n, [sig] {
      kill(getpid(), sig);
      // Until the interrupt thread has taken it: it then waits for the
      // commit.
      for (int k = 0; k < 5000; ++k) {
        sigset_t pending;
        sigpending(&pending);
        if (!sigismember(&pending, sig)) break;
        usleep(1000);
      }
    });
    console con(console::kDiscard);
    const std::vector<std::string_view> args(kRunArgs.begin(), kRunArgs.end());
    int status = 0;
    try {
      run(args, {con, fs, 2});
    } catch (const fatal_error& e) {
      status = e.status();
    }
    end_interrupts();
    _exit(status);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  run_result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.err = read_file(err_path);
  return r;
}

struct signal_case {
  int sig;
  const char* name;
};

class SignalInTheCommit : public ::testing::TestWithParam<signal_case> {};

TEST_P(SignalInTheCommit, WaitsForItAndTheRunEndsComplete) {
  const signal_case& c = GetParam();
  // The outputs of a clean run of the same arguments, to compare with.
  scratch_dir clean;
  lay_inputs_and_old_outputs(clean);
  ASSERT_EQ(run_icecomp(kRunArgs, clean.path().string()).status, 0);
  const auto expected = folder_copy(clean);
  for (const int n : {1, kOutputs / 2, kOutputs}) {
    scratch_dir dir;
    lay_inputs_and_old_outputs(dir);
    const run_result r = run_signalled_in_commit(dir, c.sig, n);
    EXPECT_EQ(r.status, 0) << "rename " << n << ": " << r.err;
    EXPECT_EQ(r.err, std::string("icecomp: ") + c.name +
                         " came during the commit; it was completed and every output is new\n")
        << "rename " << n;
    EXPECT_EQ(changes(expected, folder_copy(dir)), "") << "rename " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInTheCommit,
                         ::testing::Values(signal_case{SIGINT, "SIGINT"}, signal_case{SIGTERM, "SIGTERM"},
                                           signal_case{SIGHUP, "SIGHUP"}, signal_case{SIGQUIT, "SIGQUIT"}),
                         [](const ::testing::TestParamInfo<signal_case>& info) { return info.param.name; });

// A run held at its second control entry, a FIFO that the test feeds: it
// has locked its folder and created every temporary by then.
class HeldRun {
 public:
  explicit HeldRun(const scratch_dir& dir) : dir_(dir) {
    write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\nheld.grd 0 0 1 1 40 1950 1950\n");
    EXPECT_EQ(mkfifo(dir.file("held.grd").c_str(), 0600), 0);
    // Not inherited by the run: its own copy would keep the FIFO open.
    writer_ = ::open(dir.file("held.grd").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(writer_, 0);
  }
  ~HeldRun() { release(); }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // Starts the run and waits until its temporaries are there.
  testing::background_run* start(const std::vector<std::string>& args) {
    run_ = std::make_unique<testing::background_run>(testing::icecomp_exe(), args, dir_.path().string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (temporaries() < kOutputs && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(temporaries(), kOutputs) << "the run never reached its inputs";
    return run_.get();
  }
  // Ends the second entry's input once the run reads it: the run goes on.
  void release() {
    if (writer_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (run_ != nullptr && run_->pid() > 0 && kill(run_->pid(), 0) == 0 && !reading_fifo() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(writer_);
    writer_ = -1;
  }

 private:
  // Whether the run has the FIFO open: closing the last writer before
  // would leave its open waiting for ever.
  bool reading_fifo() const {
    std::error_code ec;
    const std::filesystem::path fifo = std::filesystem::canonical(dir_.file("held.grd"), ec);
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(run_->pid()) + "/fd", ec)) {
      if (std::filesystem::read_symlink(fd.path(), ec) == fifo) return true;
    }
    return false;
  }
  int temporaries() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".tmp") ++n;
    }
    return n;
  }
  const scratch_dir& dir_;
  int writer_ = -1;
  std::unique_ptr<testing::background_run> run_;
};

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

namespace icecomp {
namespace {

// The fast form of bench/commit_sweep: each of the four signals at moments
// spread over a small run with every output ends in exactly the old set
// with status 128 + N or exactly the new set with status 0, and leaves no
// file of the run behind.
TEST(CommitSweep, EverySignalAtMomentsAcrossARunEndsOldOrNew) {
  const std::vector<std::string> args = {"-y",       "1,1950,2,1950", "-p",       "1",    "-tsv",   "1",
                                         "--series", "s.csv",         "--netcdf", "n.nc", "--quiet"};
  const auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), args.begin(), args.end());
    return extra;
  };
  scratch_dir reference;
  testing::lay_empty_inputs(reference);
  write_file(reference.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  write_file(reference.file("r.grd"), make_record("15.01.1950", 2, 2, {10, 20, 30, 40}));
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  ASSERT_EQ(run_icecomp(with({"-9", "121"}), reference.path().string()).status, 0);
  const auto old_set = folder_copy(reference);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run_icecomp(args, reference.path().string()).status, 0);
  const auto run_length = std::chrono::steady_clock::now() - started;
  const auto new_set = folder_copy(reference);

  scratch_dir dir;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (int k = 0; k <= 5; ++k) {
      for (const auto& [name, bytes] : old_set) write_file(dir.file(name), bytes);
      testing::background_run run(testing::icecomp_exe(), args, dir.path().string());
      ASSERT_GT(run.pid(), 0);
      std::this_thread::sleep_for(run_length * k / 5);
      kill(run.pid(), sig);
      const run_result r = run.finish(std::chrono::seconds(30));
      const auto now = folder_copy(dir);
      const bool old_whole = now == old_set && r.status == 128 + sig;
      const bool new_whole = now == new_set && r.status == 0;
      EXPECT_TRUE(old_whole || new_whole)
          << "signal " << sig << " at " << k << "/5: status " << r.status << "\n"
          << changes(old_set, now) << "--\n"
          << changes(new_set, now);
    }
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace icecomp
