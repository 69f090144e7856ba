// Checked file channels. Every open, write and close is checked; a failure
// throws fatal_error (status 2) naming the file. Writes go straight to the
// file descriptor, so callers hand over whole records; `out_file` buffers
// only when asked to (the run log's short lines).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace icecomp {

// Message for an open that failed with `err` (an errno value): the missing
// file or folder, a missing access right, or the system's own text.
std::string open_error_message(int err, const std::string& name);

// An output file, created or truncated on open. Not copyable.
class out_file {
 public:
  out_file() = default;
  out_file(const out_file&) = delete;
  out_file& operator=(const out_file&) = delete;
  ~out_file();  // closes without checking; call close() to check

  // Opens `name` for writing, replacing any existing file; a file still open
  // on this channel is closed (checked) first. `where` names the writer for
  // the first line of an error.
  void open(const std::string& name, std::string where);
  // Writes all `size` bytes, or throws.
  void write(const void* data, size_t size);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Writes the buffered text and closes the file; throws when either fails.
  // Does nothing when no file is open.
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Buffered text output for line-oriented files: appended lines stay in
  // memory until `flush_buffer`, `close` or the buffer reaches 64 KiB.
  void append_buffered(std::string_view text);
  void flush_buffer();

 private:
  [[noreturn]] void write_failed(int err);
  int fd_ = -1;
  std::string name_;
  std::string where_;
  std::string buffer_;
};

// An input file read as a plain byte stream.
class in_file {
 public:
  in_file() = default;
  in_file(const in_file&) = delete;
  in_file& operator=(const in_file&) = delete;
  ~in_file();

  // Opens an existing file for reading; a missing file, a folder or a
  // missing right ends the run.
  void open(const std::string& name, std::string where);
  // Reads up to `size` bytes and returns how many arrived; fewer than `size`
  // only at the end of the file. A read error ends the run.
  size_t read(void* data, size_t size);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
  std::string where_;
};

}  // namespace icecomp
