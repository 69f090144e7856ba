// The output set: the one owner of every output file of a run. The main
// program creates it; writers get a file from it, write it and hand it back,
// and no writer keeps a file for the next one. Every output is named here
// once, so the set knows at the end what the run wrote.
#pragma once

#include <list>
#include <string>

#include "base/file_system.h"
#include "base/files.h"

namespace icecomp {

class output_set {
 public:
  explicit output_set(file_system& fs = disk()) : fs_(fs) {}
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;

  // Creates the output `name` (replacing a file of that name) and returns it
  // open for writing; `where` names the writer in messages. The file stays
  // the set's: hand it back with `close`.
  out_file& create(const std::string& name, std::string where);
  // Closes a file of the set, checked: a failure ends the run naming it.
  void close(out_file& file);
  // Closes every file still open, checked, in the order they were created.
  void close_all();
  // After a failure: closes every file still open without checking, so
  // that what was written before the failure stays readable.
  void abandon() noexcept;

  file_system& fs() { return fs_; }

 private:
  file_system& fs_;
  std::list<out_file> files_;  // stable addresses for the writers
};

}  // namespace icecomp
