#include "base/console.h"

#include <unistd.h>

#include <cerrno>

namespace icecomp {

console::~console() { flush(); }

void console::put(std::string_view text) {
  if (fd_ == kDiscard) return;
  buffer_.append(text);
  if (fd_ < 0) return;
  auto now = std::chrono::steady_clock::now();
  if (buffer_.size() >= (1u << 20) || now - last_flush_ >= std::chrono::milliseconds(100)) {
    flush();
  }
}

void console::flush() {
  last_flush_ = std::chrono::steady_clock::now();
  if (fd_ < 0 || buffer_.empty()) return;
  const char* p = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    // The console is a display: a closed or full stdout must not end a run
    // whose real outputs are files, so what cannot be shown is dropped.
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
}

}  // namespace icecomp
