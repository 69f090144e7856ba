// Adding or replacing a regional grid file's entry in a control list
// (doc/formats.md, "Control list"; the lines and the entry line:
// settings/control_list_format.h), keeping every other line as it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ctl_entry.h"
#include "files/file_system.h"
#include "settings/control_list_format.h"

namespace icecomp::import {

using icecomp::entry_line;

struct control_list_text {
  std::string name;  // as given, for the messages
  std::string text;  // the list's bytes; empty for a list that is not there yet
  bool exists = false;
  std::vector<listed_entry> entries;  // its entry lines, read as icecomp reads them
};

// Reads the list once, when it exists, and its entries as icecomp reads
// them: a list icecomp would refuse ends the run with icecomp's message
// rather than being rewritten. One that exists but cannot be read ends the
// run (it would otherwise be replaced by the new entry alone).
control_list_text read_control_list(const std::string& path, file_system& fs = disk());

// Where the entry of a file lies in a list.
struct entry_match {
  size_t line_begin = 0;  // byte offsets of the line, without its line end
  size_t line_end = 0;
  int64_t line_no = 0;  // 1-based
  ctl_entry entry;
};

// The entry of `list` that names the same file as `regional_file`
// (compared as files: the same existing file, or the same path after
// normalisation). A second entry of the same file ends the run naming the
// list and the line.
std::optional<entry_match> find_entry(const control_list_text& list, const std::string& regional_file,
                                      file_system& fs = disk());

// The same for the list `text` named `list_name`, read as icecomp reads it
// (a line icecomp would refuse ends the run); `entries` gets how many entry
// lines it holds.
std::optional<entry_match> find_entry(const std::string& list_name, const std::string& text,
                                      const std::string& regional_file, int& entries);

// The list with `line` in place of the match, or added at the end (after a
// line end of the list's own kind, if its last line has none).
std::string updated_control_list(const std::string& text, const std::optional<entry_match>& match,
                                 const std::string& line);

}  // namespace icecomp::import
