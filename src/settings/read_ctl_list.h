// icecomp's reading of the control list: one entry line per regional grid
// file (the format: settings/control_list_format.h).
#pragma once

#include <string>
#include <vector>

#include "base/ctl_entry.h"
#include "files/file_system.h"

namespace icecomp {

// Reads the control list `name` and returns its entries in order. Blank
// lines and lines whose first character is ';' are skipped; only the first
// 250 characters of a line are read; a CR before the LF is dropped. A 21st
// entry line, an entry without a file name, a negative source code or a
// window outside the grid ends the run naming the list and its line.
std::vector<ctl_entry> read_ctl_list(const std::string& name, file_system& fs = disk());

}  // namespace icecomp
