/*
 * Listens on a loopback port and leaves callers waiting in the kernel's queue, which contacted
 * later empties to learn whether anyone came.
 */
#include "support/silent_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace icecomp::testing {

silent_server::silent_server() {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port was left 0, so bind picks a free one; getsockname then reads it back for url.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 16) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "no listening socket";
  }
  port_ = ntohs(address.sin_port);
}

silent_server::~silent_server() {
  if (fd_ >= 0) close(fd_);
}

bool silent_server::contacted() const {
  bool any = false;
  pollfd p{fd_, POLLIN, 0};
  // A zero timeout makes poll return at once when the queue is empty.
  while (poll(&p, 1, 0) == 1) {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) break;
    close(c);
    any = true;
  }
  return any;
}

std::string silent_server::url(const std::string& file) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
}

}  // namespace icecomp::testing
