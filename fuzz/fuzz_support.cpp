/*
 * Turns broken expectations in a fuzz target into an abort and supplies the set-up the targets
 * share. A failed system call while pinning the core, or creating or filling the scratch file,
 * also ends in `finding`, which does not return, so callers get no error code to handle. The
 * message checks are layered: `require_free_format_error` asks `is_free_format_error`, which
 * passes the numbered messages to `is_item_message`.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace icecomp::fuzz {

void finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

// Threads inherit the affinity mask when they are created, so this must run before any worker pool
// starts.
void use_one_core() {
  cpu_set_t one;
  CPU_ZERO(&one);
  // sched_getcpu gives -1 on failure; core 0 is taken then.
  const int cpu = ::sched_getcpu();
  CPU_SET(cpu >= 0 ? cpu : 0, &one);
  if (::sched_setaffinity(0, sizeof one, &one) != 0) finding("cannot keep the fuzzer to one core");
}

scratch_file::scratch_file(std::string_view tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/icecomp-fuzz-";
  pattern.append(tag);
  pattern += "-XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) finding("cannot create a scratch file from " + pattern);
  path_ = name.data();
}

scratch_file::~scratch_file() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
}

void scratch_file::write(std::string_view bytes) {
  // Without the truncation, an input shorter than the last one would keep the old tail.
  if (::ftruncate(fd_, 0) != 0) finding("cannot truncate " + path_);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    // A return of 0 counts as a failure too, since `done` would not advance and the loop would
    // never end.
    if (n <= 0) finding("cannot write " + path_);
    done += static_cast<size_t>(n);
  }
}

bool is_item_message(std::string_view message, std::string_view prefix, std::string_view suffix,
                     int max_item) {
  // Checked first so that prefix and suffix cannot overlap in a short message and at least one
  // character is left for the number.
  if (message.size() <= prefix.size() + suffix.size()) return false;
  if (message.substr(0, prefix.size()) != prefix) return false;
  if (message.substr(message.size() - suffix.size()) != suffix) return false;
  const std::string_view digits =
      message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
  // Three digits at most keep `n` below 1000, and a leading zero is refused: "7" passes, "07" does
  // not.
  if (digits.empty() || digits.size() > 3 || digits[0] == '0') return false;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= max_item;
}

bool is_free_format_error(const fatal_error& e, int items) {
  if (e.status() != kExitError) return false;
  const std::string& m = e.message();
  return m == "End of file" || is_item_message(m, "Bad integer for item ", " in list input", items) ||
         is_item_message(m, "Integer overflow while reading item ", "", items);
}

void require_free_format_error(const fatal_error& e, const std::string& where, int items) {
  require(e.where() == where, "unexpected where-line '" + e.where() + "'");
  require(is_free_format_error(e, items), "unexpected message '" + e.message() + "'");
}

int16_t pick_nodata(uint8_t selector) {
  static constexpr int16_t kValues[16] = {122, 0,  100,  101, 102,   105, 110,   111,
                                          127, -1, -128, 200, -1000, 255, 32767, -32768};
  return kValues[selector % 16];
}

void reset_console(console& con) {
  // The console cannot be reassigned; a new one takes the old one's place.
  std::destroy_at(&con);
  // The same address is reused, so references to the console stay usable.
  std::construct_at(&con, -1);
}

int64_t total_count(const source_counts& counts) {
  int64_t total = 0;
  for (int code = 0; code < kCounterCodes; ++code)
    total += counts.sum(code, kCounterFirstYear, kCounterLastYear);
  return total;
}

}  // namespace icecomp::fuzz
