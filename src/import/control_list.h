// Adding or replacing a regional grid file's entry in a control list
// (doc/formats.md, "Control list"), keeping every other line as it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ctl_entry.h"

namespace icecomp::import {

struct control_list_text {
  std::string text;  // the list's bytes; empty for a list that is not there yet
  bool exists = false;
};

// Reads the list when it exists; one that exists but cannot be read ends the
// run (it would otherwise be replaced by the new entry alone).
control_list_text read_control_list_text(const std::string& path);

// Where the entry of a file lies in a list.
struct entry_match {
  size_t line_begin = 0;  // byte offsets of the line, without its line end
  size_t line_end = 0;
  int64_t line_no = 0;  // 1-based
  ctl_entry entry;
};

// Reads the entry lines of `text` as icecomp does and returns the one that
// names the same file as `regional_file` (compared as files: same path
// after normalisation, or the same existing file); `entries` gets how many
// entry lines the list holds. A line icecomp would refuse, or a second
// entry of the same file, ends the run naming the list and the line.
std::optional<entry_match> find_entry(const std::string& list_name, const std::string& text,
                                      const std::string& regional_file, int& entries);

// The entry line of `e` (without line end): the name quoted, then the
// seven numbers. A name that makes the line longer than icecomp reads
// (250 characters), or that ends in a blank, ends the run naming it.
std::string entry_line(const ctl_entry& e);

// The list with `line` in place of the match, or added at the end (after a
// line end of the list's own kind, if its last line has none).
std::string updated_control_list(const std::string& text, const std::optional<entry_match>& match,
                                 const std::string& line);

}  // namespace icecomp::import
