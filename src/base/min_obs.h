// The fewest observations a cell-month needs to count in the NetCDF file and
// the series (--min-obs); with fewer it is empty there. The byte grids and
// CPT files take every observed cell.
#pragma once

#include <string>

namespace icecomp {

inline constexpr int kDefaultMinObs = 1;

// Ends the run (status 2, `where` on the first line) unless `min_obs` is at
// least 1: a count of 0 would count the empty cells. The options check the
// value given; the libraries that take it check their callers the same way.
void require_min_obs(int min_obs, const std::string& where);

}  // namespace icecomp
