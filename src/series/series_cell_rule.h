// How one finished cell enters the extent and area sums. The whole-grid
// series and the regional series both take it from here, so that the
// regions add up to the grid.
#pragma once

#include <cstdint>

#include "base/cell_stat.h"
#include "base/counted_cell.h"
#include "series/month_totals.h"

namespace icecomp {

struct cell_share {
  int32_t counted;  // 1: the cell counts (counted_cell)
  int32_t extent;   // 1: counted, and its mean is at least the extent threshold
  int32_t cover;    // its mean, percent, with special values as full cover; 0 unless in the extent
};

inline cell_share share_of_cell(const cell_stat& c, int min_obs) {
  const int32_t mea = rounded_mean(c);
  const int32_t counted = counted_cell(c, min_obs);
  const int32_t extent = counted & (mea >= kExtentThresholdPercent);
  const int32_t cover = mea > kFullCoverPercent ? kFullCoverPercent : mea;
  return {counted, extent, cover & -extent};
}

}  // namespace icecomp
