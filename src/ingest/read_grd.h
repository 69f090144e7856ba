// Regional grid ingestion: folds one regional grid file into pt and
// src_counter.
#pragma once

#include <cstdint>
#include <string>

#include "base/data_def.h"

namespace icecomp {

// Reads every record of entry.fname (12 + (ncol + 2) * nrow bytes each; a
// record cut short at the end is not used), takes those whose year lies in
// yy_start..yy_end and in the entry's yy_first..yy_last, places them through
// the window (wrapping past column 1440, dropping rows past 180), screens
// them and folds the accepted cells into pt for the record's month and year
// under the entry's source code (a cell that already has another code gets
// the mixed-source code src(1)). Writes an empty console line first, a
// progress line per record taken and, when key_params is 1, the grid count
// line to the run log.
// Ends the run (fatal_error) on a missing or unreadable file, a date that is
// not three integers, a month outside 1..12 in a record taken, and a cell
// whose count or sum would pass 32767 within one month.
void read_grd(data_def& s, const ctl_entry& entry);

// The 45-character grid count line of a file, without its line end.
std::string grid_count_line(const std::string& fname, int32_t count);

}  // namespace icecomp
