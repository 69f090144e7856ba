// The fewest observations a cell-month needs to count in the NetCDF file and
// the series (--min-obs); with fewer it is empty there (base/counted_cell.h).
// The byte grids and CPT files take every observed cell.
#pragma once

#include <string>

namespace icecomp {

inline constexpr int kDefaultMinObs = 1;

// The one check of the value given: ends the run (status 2, `where` on the
// first line) unless `min_obs` is at least 1, since a count of 0 would
// count the empty cells. The option scan makes it; the writers take the
// settings' value as it left it.
void require_min_obs(int min_obs, const std::string& where);

// What a writer that takes a checked value asserts: a min_obs below 1 there
// is a fault of the program, not of the option, and ends the run as one,
// naming `taker`.
void assert_checked_min_obs(int min_obs, const char* taker);

}  // namespace icecomp
