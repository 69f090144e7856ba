// The codes and names of a region mask: from a file of code,name lines or
// from flag_values / flag_meanings, and which names mean no sea region.
#pragma once

#include <string>
#include <vector>

#include "base/region_mask.h"

namespace icecomp::regions {

// Reads "code,name" lines (blank lines and lines starting with # skipped;
// the name runs to the end of the line, blanks around it dropped). A
// malformed line, a repeated code, a code outside -32767..32767 or a name
// longer than 63 bytes or with a control character ends the run naming
// the file and line.
std::vector<region_def> read_names_file(const std::string& path);

// Ends the run naming `where` when a region's name is empty, longer than
// 63 bytes or holds a control character (which the regional series, the
// NetCDF flag_meanings and the map's labels cannot carry).
void check_name(const std::string& name, const std::string& where);

// Pairs the numbers of a flag_values text ("0 1 2", "{0,1,2}", "0, 1, 2")
// with the blank-separated words of flag_meanings; "_" in a word becomes a
// blank. Unequal counts or a bad number end the run naming `where`.
std::vector<region_def> pair_flags(const std::string& values, const std::string& meanings,
                                   const std::string& where);

// Whether a name says its cells belong to no sea region: land, coast,
// lake, ice sheet, outside, missing and their like, in any case, with
// blanks or underscores.
bool is_no_region_name(const std::string& name);

// The sea regions among `defs`, ascending by code; repeated codes end the
// run naming `where`; none at all as well.
std::vector<region_def> sea_regions(std::vector<region_def> defs, const std::string& where);

}  // namespace icecomp::regions
