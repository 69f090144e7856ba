// Regional grid ingestion: folds one regional grid file into pt and
// src_counter.
#pragma once

#include "state/data_def.h"

namespace icecomp {

// Reads every record of entry.fname (12 + (ncol + 2) * nrow bytes each),
// takes those whose year lies in yy_start..yy_end and in the entry's
// yy_first..yy_last, places them through the window, screens them and folds
// the accepted cells into pt for the record's month and year. Writes an
// empty console line first, a progress line per record taken and, when
// key_params is 1, the grid count line to the run log.
void read_grd(data_def& s, const ctl_entry& entry);

// The grid count line of a file, without its line end.
std::string grid_count_line(const std::string& fname, int32_t count);

}  // namespace icecomp
