// Byte-grid composite files.
#pragma once

#include <string>

#include "base/data_def.h"

namespace icecomp {

// Output kinds: which component of cell_stat a file holds.
enum output_kind : int { kind_mea = 0, kind_num = 1, kind_max = 2, kind_min = 3, kind_src = 4 };

// Writes one month record (date "15.MM.YYYY", CR LF, 180 rows of 1440 bytes
// each followed by CR LF) for every month of the composite period to the
// file `name`, replacing it. The byte of a cell is the low 8 bits of `mea`,
// the count capped at 255, or the stored `max`, `min` or `src`. `pt` must
// hold the years of the period. The file stays open on unit_dat until the
// channel is next opened.
void write_grd(data_def& s, const std::string& name, int kind);

}  // namespace icecomp
