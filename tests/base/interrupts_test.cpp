// A signal taken while a library makes a temporary anew by its path waits
// for the file to exist, then removes it: the run leaves nothing behind.
#include "files/interrupts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::scratch_dir;

// Until the interrupt thread has taken `sig` from the process.
void wait_until_taken(int sig) {
  for (int k = 0; k < 5000; ++k) {
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, sig)) return;
    usleep(1000);
  }
}

TEST(Interrupts, SignalDuringACreationByPathWaitsForTheFile) {
  scratch_dir dir;
  const std::string path = dir.file(".icecomp-1-0.tmp");
  const std::string marker = dir.file("held");
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);  // the interrupt thread's line
    take_interrupts_in_one_thread();
    close(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    register_temporary(path);
    {
      creation_hold hold;
      kill(getpid(), SIGTERM);
      wait_until_taken(SIGTERM);
      usleep(50000);  // room for the interrupt thread to go ahead, were it not held
      // What a library does with the name: remove the file and make it anew.
      unlink(path.c_str());
      close(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
      // The process is still here, held off until the file exists.
      close(open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    sleep(5);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(testing::file_exists(marker));
  EXPECT_FALSE(testing::file_exists(path));
}

}  // namespace
}  // namespace icecomp
