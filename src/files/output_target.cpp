#include "files/output_target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/files.h"

namespace icecomp {

namespace {

// More links than this in a row are taken as a loop, as the system does.
constexpr int kMostLinks = 40;

std::string folder_or_dot(const std::string& path) {
  const std::string folder = folder_of(path);
  return folder.empty() ? "." : folder;
}

// The path a link at `link` points to, relative ones taken from its folder.
// A link that cannot be read ends the run naming the output `name`.
std::string link_target(const std::string& link, const std::string& name, const std::string& where,
                        file_system& fs) {
  char buffer[PATH_MAX];
  const ssize_t n = fs.readlink(link.c_str(), buffer, sizeof buffer);
  if (n < 0) fail(where, open_error_message(errno, name));
  if (n == 0 || static_cast<size_t>(n) >= sizeof buffer) fail(where, open_error_message(ENAMETOOLONG, name));
  const std::string target(buffer, static_cast<size_t>(n));
  return target.front() == '/' ? target : folder_of(link) + target;
}

// Whether a failed lstat of an output's path still lets the run go on: no
// file there (a new one), or a fault of the path that the open of the
// temporary reports with its own message. Any other failure (an I/O
// error) leaves unknown whether a file would be replaced.
bool open_reports(int err) {
  return err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG || err == ELOOP;
}

// Whether the system would refuse to replace the regular file at `path`
// (`st` its status): the early form of the rename's EACCES or EPERM.
bool may_not_replace(const std::string& path, const struct stat& st, file_system& fs) {
  if (fs.access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    return true;
  // Root may write anything; a file without its owner's write right is
  // still meant to stay.
  if (::geteuid() == 0 && (st.st_mode & S_IWUSR) == 0) return true;
  const int fd = fs.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) {
    int flags = 0;
    const bool known = fs.attribute_flags(fd, &flags) == 0;
    fs.close(fd);
    if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) return true;
  }
  // In a sticky folder (/tmp) only the file's owner, the folder's owner or
  // root may replace a file.
  struct stat folder;
  if (::geteuid() != 0 && fs.stat(folder_or_dot(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
      st.st_uid != ::geteuid() && folder.st_uid != ::geteuid()) {
    return true;
  }
  return false;
}

[[noreturn]] void refuse_kind(const std::string& name, const std::string& where, const char* kind) {
  fail(where,
       "File '" + printable(name) + "' is " + kind + ", which the run does not write; give a file name");
}

}  // namespace

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

bool output_target::same_file(const output_target& other) const {
  if (exists && other.exists) return dev == other.dev && ino == other.ino;
  if (final_path == other.final_path) return true;
  return folder_ino != 0 && folder_dev == other.folder_dev && folder_ino == other.folder_ino &&
         leaf == other.leaf;
}

bool output_target::is(const struct stat& st) const {
  if (stream) return false;
  return exists && dev == st.st_dev && ino == st.st_ino;
}

output_target resolve_output(const std::string& name, const std::string& where, file_system& fs) {
  output_target t;
  std::string path = name;
  struct stat st;
  // A device or FIFO is opened by the name given: the links to it may be
  // the system's own (/dev/stdout leads to "pipe:[...]").
  if (fs.stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    t.final_path = name;
    t.stream = true;
    return t;
  }
  bool found = false;
  for (int links = 0;; ++links) {
    if (fs.lstat(path.c_str(), &st) != 0) {
      if (open_reports(errno)) break;  // a new file (or no folder: the open says so)
      fail(where, open_error_message(errno, name));
    }
    if (!S_ISLNK(st.st_mode)) {
      found = true;
      break;
    }
    if (links == kMostLinks) fail(where, open_error_message(ELOOP, name));
    path = link_target(path, name, where, fs);
  }
  t.final_path = path;
  if (found) {
    if (S_ISDIR(st.st_mode)) fail(where, open_error_message(EISDIR, name));
    if (S_ISBLK(st.st_mode)) refuse_kind(name, where, "a block device");
    if (S_ISSOCK(st.st_mode)) refuse_kind(name, where, "a socket");
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      t.stream = true;
      return t;
    }
    // A regular file is there: one whose status does not read would be
    // replaced without being kept.
    if (fs.stat(path.c_str(), &st) != 0) fail(where, open_error_message(errno, name));
    if (may_not_replace(path, st, fs)) fail(where, open_error_message(EACCES, name));
    t.exists = true;
    t.dev = st.st_dev;
    t.ino = st.st_ino;
    t.mode = st.st_mode & 07777;
  }
  const size_t slash = path.rfind('/');
  t.leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat folder;
  if (fs.stat(folder_or_dot(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
    t.folder_dev = folder.st_dev;
    t.folder_ino = folder.st_ino;
  }
  return t;
}

void require_output_folder(const std::string& name, const std::string& where, file_system& fs) {
  const std::string folder = folder_of(name);
  if (folder.empty()) return;
  struct stat st;
  const bool found = fs.stat(folder.c_str(), &st) == 0;
  if (found && S_ISDIR(st.st_mode)) return;
  const int err = errno;
  if (found || err == ENOTDIR) {
    fail(where, "Folder '" + printable(folder) + "' of file '" + printable(name) +
                    "' is no folder; give a name in an existing folder");
  }
  if (err != ENOENT) return;  // the open names what else is wrong
  fail(where, "Folder '" + printable(folder) + "' of file '" + printable(name) +
                  "' does not exist; create it or give a name in an existing folder");
}

}  // namespace icecomp
