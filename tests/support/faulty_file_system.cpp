/*
 * Test methods store faults in faults_, keyed by path or pattern, and open ties each new
 * descriptor to its path in open_. A file call first looks up its fault under mutex_, then either
 * fails with errno set or goes on to real_ with the lock released. Byte counts kept per open file
 * decide when the read, write and bad_alloc limits are reached. Rename and link faults lie outside
 * the path table: they hang on a running count of renames and on a single error for links.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <new>

namespace icecomp::testing {

faulty_file_system::fault* faulty_file_system::fault_of(const std::string& path) {
  if (auto it = faults_.find(path); it != faults_.end()) return &it->second;
  for (auto& [pattern, f] : faults_) {
    if (pattern.ends_with('*') && path.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1))) {
      return &f;
    }
  }
  return nullptr;
}

// A non-null result implies that `fd` is in open_. read_fault and write rely on this when they use
// their own iterator without checking it.
faulty_file_system::fault* faulty_file_system::fault_of(int fd) {
  auto file = open_.find(fd);
  if (file == open_.end() || !file->second.faulty) return nullptr;
  return fault_of(file->second.path);
}

// This narrows only the faults looked up by descriptor. Calls given a path, open among them, fail
// for every matching file whatever `n` is.
void faulty_file_system::only_nth_file(const std::string& path, int n) {
  std::lock_guard lock(mutex_);
  faults_[path].only_nth = n;
}

void faulty_file_system::fail_read_after(const std::string& path, size_t after, int err) {
  std::lock_guard lock(mutex_);
  faults_[path].read_limit = after;
  faults_[path].read_err = err;
}

void faulty_file_system::short_writes(const std::string& path, size_t chunk) {
  std::lock_guard lock(mutex_);
  // A chunk of 0 would turn each write into an empty one, and a caller looping until all its bytes
  // are out would never get on.
  faults_[path].write_chunk = std::max<size_t>(chunk, 1);
}

void faulty_file_system::fail_write_after(const std::string& path, size_t after, int err) {
  std::lock_guard lock(mutex_);
  faults_[path].write_limit = after;
  faults_[path].write_err = err;
}

void faulty_file_system::fail_reserve(const std::string& path, int err) {
  std::lock_guard lock(mutex_);
  faults_[path].reserve_err = err;
}

void faulty_file_system::throw_bad_alloc_after(const std::string& path, size_t after) {
  std::lock_guard lock(mutex_);
  faults_[path].bad_alloc_after = after;
}

void faulty_file_system::fail_close(const std::string& path, int err) {
  std::lock_guard lock(mutex_);
  faults_[path].close_err = err;
}

// The lookup is by the exact key, so writes counted under a pattern are asked for with the pattern
// itself, star included. A path with no entry gives 0 however often it was written.
int faulty_file_system::write_calls(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  return it == faults_.end() ? 0 : it->second.write_calls;
}

void faulty_file_system::fail_call(call c, const std::string& path, int err) {
  std::lock_guard lock(mutex_);
  faults_[path].call_err[c] = err;
}

void faulty_file_system::report_attribute_flags(const std::string& path, int flags) {
  std::lock_guard lock(mutex_);
  faults_[path].attribute_flags = flags;
}

// Takes the lock itself, so it must be called unlocked: std::mutex is not recursive.
int faulty_file_system::call_error(call c, const char* path) {
  std::lock_guard lock(mutex_);
  const fault* rule = fault_of(std::string(path));
  if (rule == nullptr) return 0;
  const auto it = rule->call_err.find(c);
  return it == rule->call_err.end() ? 0 : it->second;
}

int faulty_file_system::call_error(call c, int fd) {
  std::lock_guard lock(mutex_);
  const fault* rule = fault_of(fd);
  if (rule == nullptr) return 0;
  const auto it = rule->call_err.find(c);
  return it == rule->call_err.end() ? 0 : it->second;
}

int faulty_file_system::open(const char* path, int flags, mode_t mode) {
  if (const int err = call_error(call::open, path)) {
    errno = err;
    return -1;
  }
  const int fd = real_.open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard lock(mutex_);
    open_file file{path};
    // Opens are counted only while only_nth is set, and after the real open has succeeded. The
    // count belongs to the entry, so different paths under one pattern share it: with only_nth 2,
    // the first open gives 1 (not hit), the second 2 (hit), the third 3 (not hit).
    if (fault* rule = fault_of(file.path); rule != nullptr && rule->only_nth != 0) {
      file.faulty = ++rule->opened == rule->only_nth;
    }
    // Replaces whatever was recorded under this number, so the byte counts start from zero for
    // each open.
    open_[fd] = file;
  }
  return fd;
}

ssize_t faulty_file_system::read_fault(int fd, size_t size) {
  auto file = open_.find(fd);
  fault* rule = fault_of(fd);
  // Bytes read and written count together here. With no limit set, bad_alloc_after is the largest
  // size_t, which the sum does not reach in practice.
  if (rule != nullptr && file->second.read + file->second.written >= rule->bad_alloc_after) {
    throw std::bad_alloc();
  }
  if (rule != nullptr && rule->read_limit != kNoLimit) {
    // The inner min keeps the unsigned subtraction from wrapping when more than the limit has
    // already been read. With a limit of 100 and 90 bytes read, a read of 50 is cut to 10; the
    // next finds 0 left and fails. A read of size 0 still passes.
    const size_t left = rule->read_limit - std::min(rule->read_limit, file->second.read);
    if (left == 0 && size > 0) {
      errno = rule->read_err;
      return -1;
    }
    size = std::min(size, left);
  }
  return static_cast<ssize_t>(size);
}

ssize_t faulty_file_system::read(int fd, void* data, size_t size) {
  {
    std::lock_guard lock(mutex_);
    const ssize_t allowed = read_fault(fd, size);
    if (allowed < 0) return -1;
    size = static_cast<size_t>(allowed);
  }
  // The lock is not held here, so a slow read does not stall calls from other threads. The file is
  // therefore looked up afresh afterwards.
  const ssize_t n = real_.read(fd, data, size);
  if (n > 0) {
    std::lock_guard lock(mutex_);
    if (auto file = open_.find(fd); file != open_.end()) file->second.read += static_cast<size_t>(n);
  }
  return n;
}

ssize_t faulty_file_system::pread(int fd, void* data, size_t size, off_t offset) {
  {
    std::lock_guard lock(mutex_);
    const ssize_t allowed = read_fault(fd, size);
    if (allowed < 0) return -1;
    size = static_cast<size_t>(allowed);
  }
  const ssize_t n = real_.pread(fd, data, size, offset);
  if (n > 0) {
    std::lock_guard lock(mutex_);
    // Counts bytes delivered, whatever their offset: reading the same range twice uses up the read
    // limit twice.
    if (auto file = open_.find(fd); file != open_.end()) file->second.read += static_cast<size_t>(n);
  }
  return n;
}

int faulty_file_system::fstat(int fd, struct stat* st) {
  if (const int err = call_error(call::fstat, fd)) {
    errno = err;
    return -1;
  }
  return real_.fstat(fd, st);
}

int faulty_file_system::stat(const char* path, struct stat* st) {
  if (const int err = call_error(call::stat, path)) {
    errno = err;
    return -1;
  }
  return real_.stat(path, st);
}

int faulty_file_system::lstat(const char* path, struct stat* st) {
  if (const int err = call_error(call::lstat, path)) {
    errno = err;
    return -1;
  }
  return real_.lstat(path, st);
}

ssize_t faulty_file_system::readlink(const char* path, char* buffer, size_t size) {
  if (const int err = call_error(call::readlink, path)) {
    errno = err;
    return -1;
  }
  return real_.readlink(path, buffer, size);
}

int faulty_file_system::access(const char* path, int mode) {
  if (const int err = call_error(call::access, path)) {
    errno = err;
    return -1;
  }
  return real_.access(path, mode);
}

int faulty_file_system::attribute_flags(int fd, int* flags) {
  if (const int err = call_error(call::attribute_flags, fd)) {
    errno = err;
    return -1;
  }
  {
    std::lock_guard lock(mutex_);
    // 0 is a value a test can report; only a negative one means asking the real file system.
    if (const fault* rule = fault_of(fd); rule != nullptr && rule->attribute_flags >= 0) {
      *flags = rule->attribute_flags;
      return 0;
    }
  }
  return real_.attribute_flags(fd, flags);
}

ssize_t faulty_file_system::write(int fd, const void* data, size_t size) {
  {
    std::lock_guard lock(mutex_);
    auto file = open_.find(fd);
    fault* rule = fault_of(fd);
    if (rule != nullptr) {
      fault& f = *rule;
      // Thrown before the count below, so a write that ends this way does not show in write_calls.
      if (file->second.read + file->second.written >= f.bad_alloc_after) throw std::bad_alloc();
      ++f.write_calls;
      // The chunk is applied first, then the limit. With chunk 8, limit 100 and 95 bytes written,
      // a write of 20 becomes 8 and then 5.
      size = std::min(size, f.write_chunk);
      if (f.write_limit != kNoLimit) {
        const size_t left = f.write_limit - std::min(f.write_limit, file->second.written);
        if (left == 0 && size > 0) {
          errno = f.write_err;
          return -1;
        }
        size = std::min(size, left);
      }
    }
  }
  const ssize_t n = real_.write(fd, data, size);
  if (n > 0) {
    std::lock_guard lock(mutex_);
    if (auto file = open_.find(fd); file != open_.end()) file->second.written += static_cast<size_t>(n);
  }
  return n;
}

int faulty_file_system::close(int fd) {
  int err = 0;
  {
    std::lock_guard lock(mutex_);
    if (fault* rule = fault_of(fd)) err = rule->close_err;
    // Must come before the real close: once the number is free, another thread's open may get it,
    // and erasing later would drop that file's record.
    open_.erase(fd);
  }
  const int rc = real_.close(fd);
  // The real close has been made either way, so no descriptor leaks; its own error takes
  // precedence over the chosen one.
  if (rc == 0 && err != 0) {
    errno = err;
    return -1;
  }
  return rc;
}

int faulty_file_system::reserve(int fd, off_t size) {
  {
    std::lock_guard lock(mutex_);
    if (fault* rule = fault_of(fd); rule != nullptr && rule->reserve_err != 0) {
      errno = rule->reserve_err;
      return -1;
    }
  }
  return real_.reserve(fd, size);
}

// `n` counts from the first rename made through this object, not from this call. The default of 0
// matches none, as the count is at least 1 when compared.
void faulty_file_system::fail_nth_rename(int n, int err) {
  std::lock_guard lock(mutex_);
  fail_rename_at_ = n;
  rename_err_ = err;
}

void faulty_file_system::fail_links(int err) {
  std::lock_guard lock(mutex_);
  link_err_ = err;
}

std::vector<std::string> faulty_file_system::renamed_onto() const {
  std::lock_guard lock(mutex_);
  return renamed_onto_;
}

void faulty_file_system::before_nth_rename(int n, std::function<void()> act) {
  std::lock_guard lock(mutex_);
  act_at_ = n;
  act_ = std::move(act);
}

int faulty_file_system::rename(const char* from, const char* to) {
  std::function<void()> act;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the outcome is known, so renamed_onto also lists targets whose rename
    // failed.
    renamed_onto_.push_back(to);
    if (static_cast<int>(renamed_onto_.size()) == act_at_) act = act_;
    if (static_cast<int>(renamed_onto_.size()) == fail_rename_at_) {
      errno = rename_err_;
      return -1;
    }
  }
  // Run on a copy with the lock released, so that `act` may itself call into this object without
  // deadlock. If the same rename is also set to fail, `act` is not called.
  if (act) act();
  return real_.rename(from, to);
}

int faulty_file_system::link(const char* from, const char* to) {
  {
    std::lock_guard lock(mutex_);
    if (link_err_ != 0) {
      errno = link_err_;
      return -1;
    }
  }
  return real_.link(from, to);
}

}  // namespace icecomp::testing
