// The output set: the one owner of every output file of a run. The main
// program creates it; writers get a file from it, write it and hand it back,
// and no writer keeps a file for the next one.
//
// Outputs are all-or-nothing. Each is written under a temporary name in the
// folder of its final name (".icecomp-<pid>-<n>.tmp"); only `commit`, after
// the last output is written and closed, renames the temporaries onto their
// final names (the run log last). A run that fails, or is interrupted by
// SIGINT, SIGTERM or SIGHUP, removes its temporaries and changes no final
// name. Messages always name the final name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/files.h"

namespace icecomp {

class output_set {
 public:
  explicit output_set(file_system& fs = disk()) : fs_(fs) {}
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;
  ~output_set();  // abandons the outputs unless they were committed

  // Creates the temporary of the output `name` and returns it open for
  // writing; `where` names the writer in messages. A missing folder or
  // right, an existing final file that may not be written, a folder of that
  // name, or a name given twice ends the run as opening the file would.
  // When `reserve_bytes` > 0 that much room is reserved on the disk now (where
  // the file system can), so that a full disk ends the run here.
  out_file& create(const std::string& name, std::string where, int64_t reserve_bytes = 0);
  // The same for an output that a library writes by path: the temporary is
  // created empty and closed, and its path returned for the library to
  // write (and replace).
  std::string create_path(const std::string& name, std::string where);

  // Ends the run when a final name of the set is the same file (device and
  // inode) as `input`, which `role` describes ("control list", ...).
  void require_not_input(const std::string& input, const std::string& role) const;

  // Closes a file of the set, checked: a failure ends the run naming it.
  void close(out_file& file);
  // Closes every file still open (checked), then renames every temporary
  // onto its final name, the first output last; a signal that arrives
  // during the renames waits until they are done.
  void commit();
  // After a failure: closes every file without checking and removes every
  // temporary. Nothing final changes.
  void abandon() noexcept;

  // Installs the handlers of SIGINT, SIGTERM and SIGHUP, which remove the
  // temporaries of every live output set, print one line on stderr and end
  // the process by the same signal.
  static void remove_temporaries_on_signals();

 private:
  struct output {
    std::string name;        // as given, for messages
    std::string final_path;  // what the temporary is renamed onto
    std::string temp_path;
    std::string where;
    out_file file;  // unused for outputs written by path
    dev_t dev = 0;  // the final file's identity, when it exists
    ino_t ino = 0;
    bool exists = false;
    mode_t mode = 0;
    int slot = -1;  // in the signal handler's list
  };

  output& add(const std::string& name, std::string where);
  void open_temporary(output& out);

  file_system& fs_;
  std::list<output> outputs_;  // stable addresses for the writers
  bool done_ = false;
};

}  // namespace icecomp
