/*
 * Fills closed standard descriptors, sets the signal dispositions, then starts interrupt handling.
 */
#include "base/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "base/interrupts.h"

namespace icecomp {

void start_program() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open returns the lowest free number, normally fd itself, which must then stay open.
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  take_interrupts_in_one_thread();
}

}  // namespace icecomp
