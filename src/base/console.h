// The console (standard output). Every byte reaches stdout unchanged and in
// order, but not one write per progress line: text is buffered and handed
// to the file descriptor about every 100 ms, at the end of each input or
// output file (`flush`), before anything goes to stderr and at exit.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace icecomp {

class console {
 public:
  // Writes to file descriptor `fd`; kCapture keeps every byte in
  // `captured()` instead, for tests; kDiscard drops every byte (--quiet).
  static constexpr int kCapture = -1;
  static constexpr int kDiscard = -2;
  explicit console(int fd = 1) : fd_(fd) {}
  console(const console&) = delete;
  console& operator=(const console&) = delete;
  ~console();

  void put(std::string_view text);
  // Hands all buffered bytes to stdout now.
  void flush();
  // Every byte put so far when capturing (fd < 0).
  const std::string& captured() const { return buffer_; }

 private:
  int fd_;
  std::string buffer_;
  std::chrono::steady_clock::time_point last_flush_ = std::chrono::steady_clock::now();
};

}  // namespace icecomp
