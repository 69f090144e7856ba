#include "files/file_system.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace icecomp {

int disk_file_system::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t disk_file_system::read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
ssize_t disk_file_system::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int disk_file_system::close(int fd) { return ::close(fd); }
int disk_file_system::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int disk_file_system::stat(const char* path, struct stat* st) { return ::stat(path, st); }
int disk_file_system::lstat(const char* path, struct stat* st) { return ::lstat(path, st); }
ssize_t disk_file_system::readlink(const char* path, char* buffer, size_t size) {
  return ::readlink(path, buffer, size);
}
int disk_file_system::access(const char* path, int mode) { return ::access(path, mode); }
ssize_t disk_file_system::pread(int fd, void* data, size_t size, off_t offset) {
  return ::pread(fd, data, size, offset);
}
int disk_file_system::attribute_flags(int fd, int* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); }

int disk_file_system::reserve(int fd, off_t size) {
  if (size <= 0) return 0;
  // Real reservation only: posix_fallocate would write zeros through a file
  // system that cannot reserve, which costs the time the reservation saves.
  // The file's length stays as it is: the writes make it, so a reservation
  // that is too large can never leave bytes that were not written.
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  if (errno == EOPNOTSUPP || errno == ENOSYS) errno = EOPNOTSUPP;
  return -1;
}

int disk_file_system::rename(const char* from, const char* to) { return std::rename(from, to); }
int disk_file_system::unlink(const char* path) { return ::unlink(path); }
int disk_file_system::link(const char* from, const char* to) { return ::link(from, to); }
int disk_file_system::fsync(int fd) { return ::fsync(fd); }

file_system& disk() {
  static disk_file_system real;
  return real;
}

}  // namespace icecomp
