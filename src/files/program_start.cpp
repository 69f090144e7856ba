/*
 * Readies the process in a fixed order: descriptors, then signals, then the interrupt thread,
 * whose failed start is printed and exits directly.
 */
#include "files/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/program_name.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"

namespace icecomp {

void start_program(const char* name) {
  set_program_name(name);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number and the lower ones are already filled, so null_fd normally
    // equals fd and must then stay open.
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  try {
    take_interrupts_in_one_thread();
  } catch (const std::system_error& e) {
    const fatal_error failure = thread_start_failure(e);
    std::fprintf(stderr, "%s\n%s\n", failure.where().c_str(), failure.message().c_str());
    std::exit(failure.status());
  }
}

}  // namespace icecomp
