/*
 * Carries bytes between memory and a descriptor through a `file_system`, retrying interrupted and
 * partial calls and turning errors into messages that name the file. In `out_file`, direct and
 * buffered writes meet in `write`, which sends pending text first, so bytes reach the file in call
 * order. Both classes use `fd_` of -1 to mean closed, and set it before reporting a failed write
 * or close so that the destructor doesn't close the descriptor again.
 */
#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fatal_error.h"
#include "base/fixed_format.h"

namespace icecomp {

std::string open_error_message(int err, const std::string& file) {
  const std::string name = printable(file);
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "File '" + name + "' does not exist";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied trying to open file '" + name + "'";
    case EISDIR:
      return "Cannot open file '" + name + "': Is a directory";
    default:
      return "Cannot open file '" + name + "': " + std::strerror(err);
  }
}

// Text still in `buffer_` is dropped here, so a caller that needs it must call `close` first.
out_file::~out_file() {
  if (fd_ >= 0) fs_->close(fd_);
}

// The header spells these flags as an octal number; the build stops on a system where the values
// differ.
static_assert(out_file::kReplace == (O_CREAT | O_TRUNC));

void out_file::open(const std::string& path, const std::string& name, std::string where, file_system& fs,
                    int flags) {
  // Runs while `fs_` and `name_` still belong to the old file, so its last text and any error go
  // to the right place.
  close();
  int fd = fs.open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
  if (fd < 0) fail(std::move(where), open_error_message(errno, name));
  fs_ = &fs;
  fd_ = fd;
  name_ = name;
  where_ = std::move(where);
}

void out_file::write_failed(int err) {
  std::string message = "Error writing file '" + printable(name_) + "': " + std::strerror(err);
  fs_->close(fd_);
  fd_ = -1;
  buffer_.clear();
  fail(where_, message);
}

void out_file::write(const void* data, size_t size) {
  if (!buffer_.empty()) flush_buffer();
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = fs_->write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_failed(errno);
    }
    // Without this, a write that keeps taking nothing would loop forever.
    if (n == 0) write_failed(EIO);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void out_file::append_buffered(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= 65536) flush_buffer();
}

void out_file::flush_buffer() {
  if (buffer_.empty()) return;
  std::string pending;
  // Emptying `buffer_` first is what ends the recursion: `write` calls back here whenever the
  // buffer holds text.
  pending.swap(buffer_);
  write(pending.data(), pending.size());
}

void out_file::close() {
  if (fd_ < 0) return;
  flush_buffer();
  int rc = fs_->close(fd_);
  // A close cut short by a signal is tried again. Where the system has
  // released the descriptor already (Linux), the retry finds it gone: the
  // data had reached the system by then.
  for (int tries = 0; rc != 0 && errno == EINTR && tries < 100; ++tries) {
    rc = fs_->close(fd_);
    if (rc != 0 && errno == EBADF) rc = 0;
  }
  fd_ = -1;
  if (rc != 0) fail(where_, "Error closing file '" + printable(name_) + "': " + std::strerror(errno));
}

in_file::~in_file() {
  if (fd_ >= 0) fs_->close(fd_);
}

void in_file::open(const std::string& name, std::string where, file_system& fs) {
  close();
  int fd = fs.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) fail(std::move(where), open_error_message(errno, name));
  struct stat st;
  const bool known = fs.fstat(fd, &st) == 0;
  // A folder opens for reading without an error, so it has to be turned away here.
  if (known && S_ISDIR(st.st_mode)) {
    fs.close(fd);
    fail(std::move(where), open_error_message(EISDIR, name));
  }
  size_ = known && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
  fs_ = &fs;
  fd_ = fd;
  name_ = name;
  where_ = std::move(where);
}

size_t in_file::read(void* data, size_t size) {
  char* p = static_cast<char*>(data);
  size_t got = 0;
  while (got < size) {
    ssize_t n = fs_->read(fd_, p + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(where_, "Error reading file '" + printable(name_) + "': " + std::strerror(errno));
    }
    // A short read alone doesn't end the loop, as a pipe may deliver a record in pieces; only 0
    // means the end.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

void in_file::close() {
  if (fd_ >= 0) fs_->close(fd_);
  fd_ = -1;
}

}  // namespace icecomp
