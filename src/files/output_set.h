// The output set: the one owner of every output file of a run. The main
// program creates it; writers get a file from it, write it and hand it back,
// and no writer keeps a file for the next one.
//
// Outputs are all-or-nothing. Each is written under a temporary name in the
// folder of its final name (".icecomp-<pid>-<n>.tmp", created new, never
// through a link); only `commit`, after the last output is written and
// closed, renames the temporaries onto their final names (the first output,
// the run log, last). The commit is one step: a signal waits for it (see
// files/interrupts.h), and a rename that fails puts back every final name as
// it was, from the old files it kept under ".icecomp-<pid>-<n>.old". A run
// that fails or is interrupted before it removes its temporaries and
// changes no final name. A final name that is a character device or a FIFO
// is written straight to, without a temporary. Messages always name the
// final name.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/files.h"
#include "files/folder_locks.h"
#include "files/output_target.h"

namespace icecomp {

class output_set {
 public:
  explicit output_set(file_system& fs = disk()) : fs_(fs) {}
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;
  ~output_set();  // abandons the outputs unless they were committed

  // Locks the folders of every name the run will write (files/folder_locks.h)
  // and clears them of what ended runs left; returns what was cleared.
  // Outputs created later lock their folders too. A set that never calls
  // it (a map picture) takes no lock: pictures may be drawn side by side.
  leftover_report lock_folders(const std::vector<std::string>& names);

  // With `on`, the commit syncs every temporary and its folder to the disk
  // before the renames, and the folders again after them.
  void sync_to_disk(bool on) { sync_ = on; }

  // Creates the temporary of the output `name` and returns it open for
  // writing; `where` names the writer in messages. A missing folder or
  // right, an existing final file that may not be replaced, a folder, block
  // device or socket of that name, or a name given twice (in any spelling)
  // ends the run as opening the file would. When `reserve_bytes` > 0 that
  // much room is reserved on the disk now (where the file system can), so
  // that a full disk ends the run here.
  out_file& create(const std::string& name, std::string where, int64_t reserve_bytes = 0);
  // The same for an output that a library writes by path: the temporary is
  // created empty and closed, and its path returned for the library to
  // write (and replace). Such an output must be a regular file.
  std::string create_path(const std::string& name, std::string where);

  // Ends the run when a final name of the set is the same file (device and
  // inode) as `input`, which `role` describes ("control list", ...).
  void require_not_input(const std::string& input, const std::string& role) const;
  // The same for an input that GDAL opens by a name that may hold its file
  // inside (NETCDF:"file":var, GTIFF_DIR:1:file, GPKG:file:table,
  // /vsizip/a.zip/b.shp, /vsigzip/a.tif.gz): neither the name nor any file
  // inside it may be an output.
  void require_not_inside(const std::string& input, const std::string& role) const;

  // Closes a file of the set, checked: a failure ends the run naming it.
  void close(out_file& file);
  // Closes every file still open (checked), then renames every temporary
  // onto its final name, the first output last. A failure on the way puts
  // every final name back as it was and ends the run.
  void commit();
  // After a failure: closes every file without checking and removes every
  // temporary. Nothing final changes.
  void abandon() noexcept;

 private:
  struct output {
    std::string name;  // as given, for messages
    output_target target;
    std::string temp_path;  // empty for a stream
    std::string backup_path;
    std::string where;
    out_file file;               // unused for outputs written by path
    int slot = -1;               // in the interrupt thread's list
    bool backup_linked = false;  // the old file has a second name
    bool moved_aside = false;    // the old file was renamed to backup_path
    bool renamed = false;
  };

  output& add(const std::string& name, std::string where);
  void open_temporary(output& out);
  void sync_temporaries_and_folders();
  void sync_folders(bool checked);
  void keep_old_files();
  [[noreturn]] void roll_back(const output& failed, int err);

  file_system& fs_;
  folder_locks locks_;
  std::list<output> outputs_;  // stable addresses for the writers
  bool exclusive_ = false;     // one run at a time in the output folders
  bool sync_ = false;
  bool done_ = false;
};

}  // namespace icecomp
