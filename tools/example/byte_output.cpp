/*
 * Wraps a buffered stdio file so that failures to create, write or close it become output_error,
 * while the destructor closes quietly when close was not reached.
 */
#include "byte_output.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace icecomp_example {

byte_output::byte_output(std::string path) : path_(std::move(path)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) fail("cannot create");
  // The buffer has to be set before the first write to the stream.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

byte_output::~byte_output() {
  if (file_ != nullptr) std::fclose(file_);
}

void byte_output::write(const void* data, std::size_t size) {
  if (std::fwrite(data, 1, size, file_) != size) fail("cannot write");
  bytes_ += static_cast<int64_t>(size);
}

void byte_output::close() {
  std::FILE* file = file_;
  // Cleared first, so that the destructor does not close the stream again if fail throws.
  file_ = nullptr;
  if (std::fclose(file) != 0) fail("cannot write");
}

void byte_output::fail(const char* what) {
  throw output_error(std::string(what) + " '" + path_ + "': " + std::strerror(errno));
}

}  // namespace icecomp_example
