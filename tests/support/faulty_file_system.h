// A file system for tests that passes every call to a real one but fails
// the calls a test picks: a read error after some bytes of a file, writes
// cut short, a disk that fills after some bytes, a reservation that finds
// no room, any one call on a path (an open, a status, a link's target). Files are picked by the path they are
// opened under; a path that ends in '*' picks every file whose path begins with the rest (the output set's
// temporaries, whose names hold the process id).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace icecomp::testing {

class faulty_file_system : public file_system {
 public:
  explicit faulty_file_system(file_system& real = disk()) : real_(real) {}

  // Reads of `path` deliver its first `after` bytes, then fail with `err`.
  void fail_read_after(const std::string& path, size_t after, int err = EIO);
  // Each write to `path` takes at most `chunk` bytes (a short write).
  void short_writes(const std::string& path, size_t chunk);
  // Writes to `path` take `after` bytes in all, then fail with `err` (a
  // full disk); the write that reaches the limit is cut short there.
  void fail_write_after(const std::string& path, size_t after, int err = ENOSPC);
  // Reserving room for `path` fails with `err`.
  void fail_reserve(const std::string& path, int err = ENOSPC);
  // Once `after` bytes of `path` have been read or written, the next read
  // or write throws std::bad_alloc, as an allocation inside it would.
  void throw_bad_alloc_after(const std::string& path, size_t after);
  // Closing `path` fails with `err` (after the real close).
  void fail_close(const std::string& path, int err = EIO);

  // The calls that fail_call makes fail: those given a path when given
  // `path`, fstat and attribute_flags on a file opened under it. Reads by
  // position (pread) take the read faults above.
  enum class call { open, stat, lstat, access, readlink, fstat, attribute_flags };
  void fail_call(call c, const std::string& path, int err = EIO);
  // attribute_flags of a file opened under `path` reports `flags` (making a
  // file immutable or append-only for real takes root).
  void report_attribute_flags(const std::string& path, int flags);

  // The faults of `path` hit only the `n`-th file opened under it (from 1),
  // e.g. one output's temporary among all those of a run, in the order the
  // outputs are created.
  void only_nth_file(const std::string& path, int n);

  // Calls to write for `path` so far, failed ones included.
  int write_calls(const std::string& path) const;

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* data, size_t size) override;
  ssize_t write(int fd, const void* data, size_t size) override;
  int close(int fd) override;
  int fstat(int fd, struct stat* st) override;
  int stat(const char* path, struct stat* st) override;
  int lstat(const char* path, struct stat* st) override;
  ssize_t readlink(const char* path, char* buffer, size_t size) override;
  int access(const char* path, int mode) override;
  ssize_t pread(int fd, void* data, size_t size, off_t offset) override;
  int attribute_flags(int fd, int* flags) override;
  int reserve(int fd, off_t size) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override { return real_.unlink(path); }
  int link(const char* from, const char* to) override;
  int fsync(int fd) override { return real_.fsync(fd); }

  // Renames onto the `n`-th final name renamed onto (from 1, in the order
  // of the calls) fail with `err`; links fail with `err` (a file system
  // without them).
  void fail_nth_rename(int n, int err = EIO);
  void fail_links(int err = EPERM);
  // Calls `act` just before the `n`-th rename (from 1) is made.
  void before_nth_rename(int n, std::function<void()> act);
  // The targets of every rename so far, in order.
  std::vector<std::string> renamed_onto() const;

 private:
  static constexpr size_t kNoLimit = static_cast<size_t>(-1);
  struct fault {
    size_t read_limit = kNoLimit;
    int read_err = 0;
    size_t write_chunk = kNoLimit;
    size_t write_limit = kNoLimit;
    int write_err = 0;
    int reserve_err = 0;
    int close_err = 0;
    std::map<call, int> call_err;
    int attribute_flags = -1;  // -1: the real ones
    size_t bad_alloc_after = kNoLimit;
    int write_calls = 0;
    int only_nth = 0;  // 0: every file
    int opened = 0;    // files opened under the pattern so far
  };
  struct open_file {
    std::string path;
    size_t read = 0;
    size_t written = 0;
    bool faulty = true;  // whether its pattern's faults hit this file
  };

  // The fault of the file opened under `path`, or nullptr. Called locked.
  fault* fault_of(const std::string& path);
  // The fault of the open file `fd`, or nullptr. Called locked.
  fault* fault_of(int fd);
  // The error `c` on `path` (or on the file `fd`) is to fail with, or 0.
  int call_error(call c, const char* path);
  int call_error(call c, int fd);
  // The read faults of `fd` for a read of `size` bytes: the size to pass
  // on, or -1 with errno set. Called locked.
  ssize_t read_fault(int fd, size_t size);

  file_system& real_;
  mutable std::mutex mutex_;  // the record reader reads on a thread of its own
  std::map<std::string, fault> faults_;
  std::map<int, open_file> open_;
  int fail_rename_at_ = 0;
  int rename_err_ = 0;
  int link_err_ = 0;
  int act_at_ = 0;
  std::function<void()> act_;
  std::vector<std::string> renamed_onto_;
};

}  // namespace icecomp::testing
