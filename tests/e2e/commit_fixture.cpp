/*
 * Builds a folder holding a finished run's outputs, then stalls a second run there so a test can
 * act before its commit. The HeldRun constructor rewrites the control list that
 * lay_inputs_and_old_outputs laid but reuses its r.grd, so that function goes first. After start,
 * closing the FIFO's writer in release gives the run end of input.
 */
#include "commit_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace icecomp::testing {

const std::vector<std::string> kRunArgs = {"-y", "1,1950,1,1950", "-p",   "1", "-tsv",
                                           "1",  "--series",      "s.csv"};

void lay_inputs_and_old_outputs(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  write_file(dir.file("r.grd"), make_record("15.01.1950", 2, 2, {10, 20, 30, 40}));
  write_file(dir.file("mosaic_blended.dat"), "");
  write_file(dir.file("mosaic_blended.src"), "");
  // Covers two months where kRunArgs covers one, so old and new outputs differ.
  const run_result r =
      run_icecomp({"-y", "1,1950,2,1950", "-p", "1", "-tsv", "1", "--series", "s.csv"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
}

int own_files_in(const scratch_dir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    if (e.path().filename().string().starts_with(".icecomp-")) ++n;
  }
  return n;
}

HeldRun::HeldRun(const scratch_dir& dir) : dir_(dir) {
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\nheld.grd 0 0 1 1 40 1950 1950\n");
  // The FIFO is opened read-write below because a write-only open would block until a reader came.
  EXPECT_EQ(mkfifo(dir.file("held.grd").c_str(), 0600), 0);
  // Not inherited by the run: its own copy would keep the FIFO open.
  writer_ = ::open(dir.file("held.grd").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(writer_, 0);
}

background_run* HeldRun::start(const std::vector<std::string>& args) {
  run_ = std::make_unique<background_run>(icecomp_exe(), args, dir_.path().string());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Counts every .tmp file in the folder, so leftovers of an earlier run would end this wait too
  // soon.
  while (temporaries() < kOutputs && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(temporaries(), kOutputs) << "the run never reached its inputs";
  return run_.get();
}

void HeldRun::release() {
  if (writer_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Signal 0 only tests that the process exists; the pid check comes first because kill with 0 or
  // -1 addresses many processes.
  while (run_ != nullptr && run_->pid() > 0 && kill(run_->pid(), 0) == 0 && !reading_fifo() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::close(writer_);
  writer_ = -1;
}

bool HeldRun::reading_fifo() const {
  std::error_code ec;
  // The links under /proc hold resolved absolute paths, so the FIFO's path is resolved before
  // comparing.
  const std::filesystem::path fifo = std::filesystem::canonical(dir_.file("held.grd"), ec);
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(run_->pid()) + "/fd", ec)) {
    if (std::filesystem::read_symlink(fd.path(), ec) == fifo) return true;
  }
  return false;
}

int HeldRun::temporaries() const {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    if (e.path().extension() == ".tmp") ++n;
  }
  return n;
}

}  // namespace icecomp::testing
