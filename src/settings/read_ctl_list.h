// The control list: one entry line per regional grid file.
#pragma once

#include <string>

#include "base/data_def.h"

namespace icecomp {

// Reads fn_ctl_list into fn_ctl / fn_ctl_num and, when key_params is 1,
// echoes every entry to the run log. Blank lines and lines whose first
// character is ';' are skipped; only the first 250 characters of a line are
// read; a CR before the LF is dropped. A 21st entry line, an entry without
// a file name, a negative source code or a window outside the grid ends the
// run naming the list and its line.
void read_ctl_list(data_def& s);

// The echo line of one entry, without its line end.
std::string entry_echo_line(const ctl_entry& e);

}  // namespace icecomp
