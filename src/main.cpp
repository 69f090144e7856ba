// icecomp: monthly composite sea-ice concentration grids.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/interrupts.h"
#include "run.h"

namespace {

// No output may land on descriptors 0..2: a closed one is taken by
// /dev/null before anything is opened.
void occupy_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  occupy_standard_descriptors();
  // A closed stdout (a pipe into `head`) drops the progress display and
  // never ends the run.
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) makes the write that passes it fail
  // (EFBIG), which ends the run naming the file and removes the
  // temporaries, instead of killing the process with them left behind.
  signal(SIGXFSZ, SIG_IGN);
  // Before any thread starts, so that every thread inherits the mask.
  icecomp::take_interrupts_in_one_thread();

  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  icecomp::console con(1);
  try {
    icecomp::run(args, {con});
    con.flush();
    icecomp::end_interrupts();
    return 0;
  } catch (const icecomp::fatal_error& e) {
    con.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    icecomp::end_interrupts();
    return e.status();
  }
}
