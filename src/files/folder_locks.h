// One run at a time in each output folder. The lock is the system's flock
// on the folder itself: it leaves no file behind, and the kernel frees it
// when the process ends however it ends, so a killed run never blocks the
// next. A run takes the locks of all its output folders at its start, in
// the order of their device and inode, and without waiting: a second run
// into any of them ends at once, naming the run that holds it. A file
// system without locks is written without one.
//
// A folder once locked is cleared of the temporaries that ended runs left
// there (their names carry the process id).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace icecomp {

// What the clearing found in the locked folders.
struct leftover_report {
  int removed = 0;                // temporaries removed
  int64_t room = 0;               // the room they held on the disk, in bytes
  std::vector<std::string> kept;  // old outputs of an interrupted commit, kept as their only copy
};

class folder_locks {
 public:
  folder_locks() = default;
  ~folder_locks();  // releases every lock
  folder_locks(const folder_locks&) = delete;
  folder_locks& operator=(const folder_locks&) = delete;

  // Locks the folder of every file in `names` not locked yet (a missing
  // folder is left to the open that follows), in a fixed order; ends the
  // run (status 2) when another process holds one.
  void lock_folders_of(const std::vector<std::string>& names);
  // What the clearing of the folders locked so far found; each folder is
  // reported once.
  leftover_report take_report();

 private:
  struct held {
    dev_t dev;
    ino_t ino;
    int fd;
  };
  std::vector<held> held_;
  leftover_report report_;
};

// What a program says of the clearing, one warning each: the temporaries
// removed and the room they held, and every old output kept.
std::vector<std::string> leftover_warnings(const leftover_report& report);

// The process that holds a flock on the file (device, inode), from
// /proc/locks, or 0 when none is found.
int flock_holder(dev_t dev, ino_t ino);

// Whether `leaf` is the name of an output set's temporary (".tmp") or of
// an old output kept during a commit (".old"), and the process id in it.
bool parse_own_file_name(const std::string& leaf, int& pid, bool& backup);

}  // namespace icecomp
