/*
 * Takes a non-blocking flock on each output folder and, once it is held, deletes the temporaries
 * of processes that no longer exist. Folders are compared by device and inode throughout, both to
 * skip those already held and to find a rival's process id in /proc/locks. The open descriptors in
 * `held_` are the locks themselves, so they stay open until the object is destroyed. Findings add
 * up in `report_` until `take_report` hands them over, and `leftover_warnings` puts them into
 * words.
 */
#include "files/folder_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/output_target.h"

namespace icecomp {

namespace {

// A bare file name has an empty folder part, which `stat` and `open` would refuse, so it becomes
// ".".
std::string folder_name(const std::string& file) {
  const std::string folder = folder_of(file);
  return folder.empty() ? "." : folder;
}

// The command name of process `pid`, or "".
std::string command_of(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Signal 0 only tests for existence. A process of another user gives EPERM and counts as running;
// ids of 0 and below are refused because `kill` takes them as process groups.
bool process_ended(int pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes what ended runs left in the folder open as `fd` (named `folder`).
void clear_leftovers(int fd, const std::string& folder, leftover_report& report) {
  // `closedir` closes the descriptor it was given. The duplicate shares the lock with `fd`, so
  // closing it leaves the folder locked.
  const int dup_fd = ::dup(fd);
  if (dup_fd < 0) return;
  DIR* dir = ::fdopendir(dup_fd);
  if (dir == nullptr) {
    ::close(dup_fd);
    return;
  }
  // Leaves are joined on directly, so "." is dropped and the report shows a plain file name.
  const std::string prefix = folder == "." ? "" : folder;
  while (const dirent* e = ::readdir(dir)) {
    const std::string leaf = e->d_name;
    int pid = 0;
    bool backup = false;
    if (!parse_own_file_name(leaf, pid, backup) || pid == ::getpid() || !process_ended(pid)) continue;
    struct stat st;
    // The name alone is no proof: a link, folder or device that happens to match is left alone.
    if (::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // An old output whose final name no longer holds it is its only copy.
    if (backup && st.st_nlink < 2) {
      report.kept.push_back(prefix + leaf);
      continue;
    }
    if (::unlinkat(fd, leaf.c_str(), 0) != 0) continue;
    ++report.removed;
    // `st_blocks` counts units of 512 bytes, so this is the room allocated, which can differ from
    // the file's length.
    report.room += static_cast<int64_t>(st.st_blocks) * 512;
  }
  ::closedir(dir);
}

}  // namespace

// For ".icecomp-4321-7.tmp" the text between start and ending is "4321-7": `pid` becomes 4321, the
// dash must follow, and "7" must be one or more digits. `pid` and `backup` may be changed even
// when the result is false.
bool parse_own_file_name(const std::string& leaf, int& pid, bool& backup) {
  constexpr std::string_view kStart = ".icecomp-";
  if (!leaf.starts_with(kStart) || leaf.size() < kStart.size() + 4) return false;
  if (leaf.ends_with(".tmp")) {
    backup = false;
  } else if (leaf.ends_with(".old")) {
    backup = true;
  } else {
    return false;
  }
  const char* begin = leaf.data() + kStart.size();
  const char* end = leaf.data() + leaf.size() - 4;
  // `from_chars` also takes a minus sign, so `pid` can come out negative; `process_ended` then
  // answers false.
  const auto [dash, err] = std::from_chars(begin, end, pid);
  if (err != std::errc() || dash == begin || dash == end || *dash != '-') return false;
  for (const char* p = dash + 1; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return dash + 1 < end;
}

int flock_holder(dev_t dev, ino_t ino) {
  char key[64];
  // Built the way /proc/locks prints a file: device 8:1 with inode 1234 gives "08:01:1234", the
  // device in hex and the inode in decimal.
  std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(dev), minor(dev),
                static_cast<unsigned long long>(ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string id, type, mode, access, pid, file;
    fields >> id >> type >> mode >> access >> pid >> file;
    // A waiting request has "->" before its type, which shifts the fields, so only a lock that is
    // held can match.
    if (type == "FLOCK" && file == key) return std::atoi(pid.c_str());
  }
  return 0;
}

std::vector<std::string> leftover_warnings(const leftover_report& report) {
  std::vector<std::string> texts;
  if (report.removed > 0) {
    const std::string files =
        std::to_string(report.removed) + (report.removed > 1 ? " temporary files" : " temporary file");
    // Adding half a megabyte rounds to the nearest: 1,600,000 bytes give 2, and less than 512 KiB
    // gives 0.
    const std::string megabytes = std::to_string((report.room + 512 * 1024) / (1024 * 1024));
    texts.push_back("removed " + files + " left by ended runs; " + megabytes + " MB of disk space came back");
  }
  for (const std::string& kept : report.kept) {
    std::string text = printable(kept);
    text.insert(0, 1, '\'');
    text.append("' holds the only copy of an output that an interrupted run replaced; it was kept");
    texts.push_back(std::move(text));
  }
  return texts;
}

folder_locks::~folder_locks() {
  for (const held& h : held_) ::close(h.fd);
}

// Works in two passes: the first collects the distinct folders not held yet, the second locks them
// in sorted order and clears each one. When a folder is taken, `fail` ends the call; locks gained
// before it stay in `held_` for the destructor to release.
void folder_locks::lock_folders_of(const std::vector<std::string>& names) {
  struct wanted {
    dev_t dev;
    ino_t ino;
    std::string folder;
  };
  std::vector<wanted> folders;
  for (const std::string& name : names) {
    struct stat st;
    // A device or FIFO is written straight to: its folder (/dev) is no
    // output folder of the run.
    if (::stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) continue;
    const std::string folder = folder_name(name);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // Two spellings of one folder must count as one. A second open of it would have a lock of its
    // own, and this run would then be refused by its own first lock.
    const auto same = [&](const auto& f) { return f.dev == st.st_dev && f.ino == st.st_ino; };
    if (std::any_of(held_.begin(), held_.end(), same) || std::any_of(folders.begin(), folders.end(), same))
      continue;
    folders.push_back({st.st_dev, st.st_ino, folder});
  }
  // One order for every run, so that two runs never each hold a folder the
  // other wants.
  std::sort(folders.begin(), folders.end(),
            [](const wanted& a, const wanted& b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; });
  for (const wanted& w : folders) {
    const int fd = ::open(w.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;  // the outputs' own opens say what is wrong
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once, since later calls may change errno.
      const int err = errno;
      if (err == EWOULDBLOCK) {
        // Gives 0 when the holder can't be found, and the message then says just "another run".
        const int pid = flock_holder(w.dev, w.ino);
        ::close(fd);
        std::string other = "another run";
        if (pid > 0) {
          other += " (process " + std::to_string(pid);
          const std::string command = command_of(pid);
          other += command.empty() ? ")" : ", " + printable(command) + ")";
        }
        fail("output folder '" + printable(w.folder) + "'",
             "It is in use by " + other +
                 "; wait until that run ends, or give output names in another folder");
      }
      // A file system without locks (ENOLCK, EOPNOTSUPP, ...) is written
      // without one.
      ::close(fd);
      continue;
    }
    held_.push_back({w.dev, w.ino, fd});
    // Only done under the lock, so another run that locks this folder can't be working in it
    // meanwhile.
    clear_leftovers(fd, w.folder, report_);
  }
}

leftover_report folder_locks::take_report() {
  leftover_report r = std::move(report_);
  // Moving leaves the two numbers as they were, so without this reset the next report would count
  // them again.
  report_ = {};
  return r;
}

}  // namespace icecomp
