// Helpers shared by the fuzz targets: a scratch input file per process, the
// report of a finding, and the check that a fatal error is one of the
// documented outcomes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/cell_stat.h"
#include "base/console.h"
#include "base/fatal_error.h"
#include "base/source_counts.h"

namespace icecomp::fuzz {

// The targets' own checks sweep whole month slices; instrumenting them for
// coverage would only slow every input down and teach the fuzzer nothing.
#define ICECOMP_FUZZ_CHECK __attribute__((no_sanitize("coverage")))

// True when two cells hold the same bytes.
inline bool same_cell(const cell_stat& a, const cell_stat& b) {
  uint64_t x, y;
  __builtin_memcpy(&x, &a, sizeof x);
  __builtin_memcpy(&y, &b, sizeof y);
  return x == y;
}

// Reads an input front to back: past its end every byte is 0 and every
// text empty, so a target decodes any input, however short.
class byte_reader {
 public:
  byte_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The next eight bytes as a double, any bit pattern (NaN, infinities).
  double raw() {
    uint8_t bytes[8] = {};
    for (uint8_t& b : bytes) b = byte();
    double v;
    __builtin_memcpy(&v, bytes, sizeof v);
    return v;
  }
  // Up to the next NUL (dropped) or the end.
  std::string_view text() {
    const size_t begin = std::min(at_, size_), end = next_nul(begin);
    at_ = end + 1;
    return {reinterpret_cast<const char*>(data_ + begin), end - begin};
  }
  // What is left, not consumed.
  const uint8_t* rest() const { return data_ + std::min(at_, size_); }
  size_t rest_size() const { return size_ - std::min(at_, size_); }
  std::string_view rest_text() const { return {reinterpret_cast<const char*>(rest()), rest_size()}; }

 private:
  size_t next_nul(size_t from) const {
    while (from < size_ && data_[from] != 0) ++from;
    return from;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Prints `what` and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void finding(const std::string& what);

// Aborts unless `condition` holds.
inline void require(bool condition, const std::string& what) {
  if (!condition) finding(what);
}

// Keeps the calling thread, and so the worker pools it starts, to one core.
// The fuzzer traces the comparisons of the code under test into tables that
// every thread shares; many threads at once contend for them so that a run
// on all cores is far slower than one on a single core.
void use_one_core();

// A file in the temp folder that each iteration overwrites with its input;
// created on first use, removed when the process ends.
class scratch_file {
 public:
  explicit scratch_file(std::string_view tag);
  ~scratch_file();
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  // Replaces the whole content.
  void write(std::string_view bytes);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// True when `message` is "PREFIX<n>SUFFIX" with n a decimal in 1..max_item.
bool is_item_message(std::string_view message, std::string_view prefix, std::string_view suffix,
                     int max_item);

// A free-format reading of `items` targets may fail only with its three
// messages, naming a target that exists, with status 2.
bool is_free_format_error(const fatal_error& e, int items);

// Aborts unless `e` has status 2, `where` as its where-line and a message
// the free-format reading of `items` targets gives.
void require_free_format_error(const fatal_error& e, const std::string& where, int items);

// A missing-value code chosen by one input byte: the default, the edges of
// the screening (0, 100, 101, 102..110, 111), the 8-bit edges, values whose
// low 8 bits differ from themselves (200, -1000) and the 16-bit edges.
int16_t pick_nodata(uint8_t selector);

// Empties a captured console (a console(-1) keeps every byte it is given,
// and the targets reuse one for the whole process).
void reset_console(console& con);

// Every count of the table, all codes and years.
int64_t total_count(const source_counts& counts);

}  // namespace icecomp::fuzz
