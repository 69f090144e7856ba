// A signal that arrives during the commit waits for it and the run ends
// complete, whatever the signal and wherever in the commit; and the fast
// form of bench/commit_sweep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "commit_fixture.h"
#include "files/interrupts.h"
#include "run.h"
#include "support/faulty_file_system.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::folder_copy;
using testing::kOutputs;
using testing::kRunArgs;
using testing::lay_inputs_and_old_outputs;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::signal_case;
using testing::write_file;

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

INSTANTIATE_TEST_SUITE_P(Signals, SignalInTheCommit, ::testing::ValuesIn(testing::kInterruptSignals),
                         [](const ::testing::TestParamInfo<signal_case>& info) { return info.param.name; });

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
