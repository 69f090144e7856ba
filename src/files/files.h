// Checked file channels. Every open, write and close is checked; a failure
// throws fatal_error (status 2) naming the file. Writes go straight to the
// file descriptor, so callers hand over whole records; `out_file` buffers
// only when asked to (the run log's short lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace icecomp {

// Message for an open that failed with `err` (an errno value): the missing
// file or folder, a missing access right, or the system's own text.
std::string open_error_message(int err, const std::string& name);

// An output file, created or truncated on open. Not copyable.
class out_file {
 public:
  static constexpr int kReplace = 01100;  // O_CREAT | O_TRUNC
  out_file() = default;
  out_file(const out_file&) = delete;
  out_file& operator=(const out_file&) = delete;
  ~out_file();  // closes without checking; call close() to check

  // Opens `path` for writing, replacing any existing file; a file still
  // open here is closed (checked) first. Messages call the file `name`
  // (the final name of a file written under a temporary one); `where` names
  // the writer for the first line of an error.
  // `flags` are the open flags beside O_WRONLY and O_CLOEXEC.
  void open(const std::string& path, const std::string& name, std::string where, file_system& fs = disk(),
            int flags = kReplace);
  void open(const std::string& name, std::string where, file_system& fs = disk()) {
    open(name, name, std::move(where), fs);
  }
  // Writes all `size` bytes, or throws.
  void write(const void* data, size_t size);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Writes the buffered text and closes the file; throws when either fails.
  // Does nothing when no file is open.
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  const std::string& where() const { return where_; }
  int fd() const { return fd_; }

  // Buffered text output for line-oriented files: appended lines stay in
  // memory until `flush_buffer`, `close` or the buffer reaches 64 KiB.
  void append_buffered(std::string_view text);
  void flush_buffer();

 private:
  [[noreturn]] void write_failed(int err);
  file_system* fs_ = &disk();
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
  void open(const std::string& name, std::string where, file_system& fs = disk());
  // Reads up to `size` bytes and returns how many arrived; fewer than `size`
  // only at the end of the file. A read error ends the run.
  size_t read(void* data, size_t size);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // The file's length when opened, or -1 when it has none (a pipe).
  int64_t size() const { return size_; }

 private:
  file_system* fs_ = &disk();
  int fd_ = -1;
  int64_t size_ = -1;
  std::string name_;
  std::string where_;
};

}  // namespace icecomp
