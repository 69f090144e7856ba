// The run log's lines that show the settings: the two header lines and one
// echo line per control entry, without their line ends.
#pragma once

#include <string>

#include "base/ctl_entry.h"
#include "base/missing_code.h"
#include "base/month_period.h"

namespace icecomp {

// " nodata_val:  122"
std::string header_line1(missing_code nodata);
// " mm_start, yy_start, mm_end, yy_end:    1 1970   12 1971"
std::string header_line2(const composite_period& period);
// The name, then col0, row0, ncol, nrow, code, first and last year in
// 5-character fields.
std::string entry_echo_line(const ctl_entry& e);

}  // namespace icecomp
