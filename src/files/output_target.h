// What the final name of an output stands for, found before anything is
// written: a regular file (new or to be replaced) that the output set
// writes under a temporary and renames, or a character device or FIFO
// (also through a link, such as /dev/stdout) that it writes straight to.
// Links are followed to the file they name; a dangling link is written
// through, creating the file it points to.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/file_system.h"

namespace icecomp {

struct output_target {
  std::string final_path;  // the file renamed onto or written to
  bool stream = false;     // a device or FIFO: written straight to
  bool exists = false;     // a regular file is there now
  dev_t dev = 0;           // the existing file's identity
  ino_t ino = 0;
  mode_t mode = 0;
  // The folder of final_path, resolved, and the name in it: two spellings
  // of one new file have the same three.
  dev_t folder_dev = 0;
  ino_t folder_ino = 0;
  std::string leaf;

  // Whether both name the same file, however they are spelled.
  bool same_file(const output_target& other) const;
  // Whether `st` (of an existing file) is this output's file.
  bool is(const struct stat& st) const;
};

// Resolves `name` and checks that it may be written. Ends the run, naming
// `where`, for a folder, a block device, a socket, a loop of links, and a
// regular file that may not be replaced (no write right, read-only even for
// root, immutable or append-only, another user's file in a sticky folder);
// also when the status of the name or a link on the way cannot be read
// for another reason than a missing file (an I/O error), since a file
// there would be replaced unseen.
output_target resolve_output(const std::string& name, const std::string& where, file_system& fs);

// The folder part of `path` with its slash ("" for the working folder).
std::string folder_of(const std::string& path);

// Ends the run when the folder `name` would be written in does not exist
// or is no folder, naming it as the folder.
void require_output_folder(const std::string& name, const std::string& where, file_system& fs = disk());

}  // namespace icecomp
