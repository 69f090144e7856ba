// The one error type of the tool. A fatal error ends the run: it is thrown
// where the fault arises and caught once, in main, which prints `where` and
// `message` as two lines on stderr and exits with `status`.
#pragma once

#include <stdexcept>
#include <string>

namespace icecomp {

// Exit status of every failure that is not an allocation failure.
inline constexpr int kExitError = 2;
// Exit status of a failed allocation of the composite store or a buffer.
inline constexpr int kExitAlloc = 1;

class fatal_error : public std::runtime_error {
 public:
  // `where` names the file, line, item, option or record involved;
  // `message` is the text users see (and scripts may match) on line two.
  fatal_error(int status, std::string where, std::string message)
      : std::runtime_error(message),
        status_(status),
        where_(std::move(where)),
        message_(std::move(message)) {}

  int status() const { return status_; }
  const std::string& where() const { return where_; }
  const std::string& message() const { return message_; }

 private:
  int status_;
  std::string where_;
  std::string message_;
};

// Convenience for the common case, exit status 2.
[[noreturn]] inline void fail(std::string where, std::string message) {
  throw fatal_error(kExitError, std::move(where), std::move(message));
}

}  // namespace icecomp
