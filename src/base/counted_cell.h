// Which finished cell-months count in the NetCDF file and the series: those
// with at least `min_obs` observations. Any other is empty there, whatever
// it holds; the byte grids and CPT files take every observed cell.
#pragma once

#include "base/cell_stat.h"

namespace icecomp {

inline bool counted_cell(const cell_stat& c, int min_obs) { return c.num >= min_obs; }

}  // namespace icecomp
