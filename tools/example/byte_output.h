// An output file written in whole records; every failure throws
// output_error naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace icecomp_example {

struct output_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class byte_output {
 public:
  // Creates `path`, replacing any file of that name.
  explicit byte_output(std::string path);
  byte_output(const byte_output&) = delete;
  byte_output& operator=(const byte_output&) = delete;
  ~byte_output();
  void write(const void* data, std::size_t size);
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Writes out what is buffered and closes the file.
  void close();
  int64_t bytes() const { return bytes_; }

 private:
  [[noreturn]] void fail(const char* what);
  std::string path_;
  std::FILE* file_ = nullptr;
  int64_t bytes_ = 0;
};

}  // namespace icecomp_example
