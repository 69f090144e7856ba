// One cell of one month of the composite store: 8 bytes.
#pragma once

#include <cstdint>

#include "base/missing_code.h"

namespace icecomp {

// Until the finalisation `mea` is the running sum of accepted values; after
// it the truncated mean, or `nodata` in an empty cell (`num` == 0).
struct cell_stat {
  int16_t mea;
  int16_t num;
  int8_t min;
  int8_t max;
  int8_t src;
  // 0 until the finalisation; then 1 where the mean rounded half up is one
  // above the truncated `mea` (never from 100 to 101, so that 101 keeps
  // meaning "special values only"). The byte grids and CPT files hold the
  // truncated mean, the NetCDF file and the series the rounded one.
  int8_t round_up;
};

// The mean rounded to the nearest integer, halves up, of a finished cell.
inline int rounded_mean(const cell_stat& c) { return c.mea + c.round_up; }
static_assert(sizeof(cell_stat) == 8);

// The state of a cell that has no observation yet.
inline cell_stat empty_cell(missing_code nodata) { return cell_stat{0, 0, 110, 0, nodata.low_byte(), 0}; }

}  // namespace icecomp
