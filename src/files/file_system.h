// The seam between the tool and the operating system's files. Every input
// and output file goes through one `file_system`; the real one passes each
// call to the system, and tests hand in a double that fails a chosen read,
// write or reservation (a read error in the middle of a file, a short
// write, a full disk) without special files or resource limits.
//
// The calls mirror their system calls: a result below 0 means failure, with
// the reason in errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace icecomp {

class file_system {
 public:
  virtual ~file_system() = default;

  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* data, size_t size) = 0;
  virtual ssize_t write(int fd, const void* data, size_t size) = 0;
  virtual int close(int fd) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int stat(const char* path, struct stat* st) = 0;
  // The status of a link itself, and the path it holds (not terminated).
  virtual int lstat(const char* path, struct stat* st) = 0;
  virtual ssize_t readlink(const char* path, char* buffer, size_t size) = 0;
  // Whether the caller may access `path` as `mode` asks (R_OK, W_OK, F_OK).
  virtual int access(const char* path, int mode) = 0;
  // Reads at a position, leaving the file's offset alone.
  virtual ssize_t pread(int fd, void* data, size_t size, off_t offset) = 0;
  // The file's attribute flags (FS_IMMUTABLE_FL, FS_APPEND_FL, ...); a file
  // system without them sets errno to ENOTTY or EOPNOTSUPP.
  virtual int attribute_flags(int fd, int* flags) = 0;
  // Reserves room for `size` bytes from the start of the file, leaving its
  // length alone; a file system that cannot reserve sets errno to
  // EOPNOTSUPP.
  virtual int reserve(int fd, off_t size) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  // A second name for a file (a hard link), and the sync of a file's or a
  // folder's data to the disk.
  virtual int link(const char* from, const char* to) = 0;
  virtual int fsync(int fd) = 0;
};

// The real file system.
class disk_file_system : public file_system {
 public:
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
  int unlink(const char* path) override;
  int link(const char* from, const char* to) override;
  int fsync(int fd) override;
};

// The one real file system of the process.
file_system& disk();

}  // namespace icecomp
