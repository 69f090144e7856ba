// A chart's cells, reduced from its samples by area: what one record of
// the regional grid file holds for the whole grid.
#pragma once

#include <cstdint>
#include <vector>

#include "import/chart_samples.h"

namespace icecomp::import {

// The byte a regional grid file holds for a cell without an observation
// (-1; every negative byte reads as none).
inline constexpr int8_t kNoObservationByte = -1;

// Per cell (index(), row-major): the area-weighted mean percent of the
// parts the chart observes, rounded half up, when they cover at least
// `min_cover` of the cell (and any of it at all); 101 (ice of unknown
// concentration) where such parts outweigh the parts of known
// concentration; kNoObservationByte otherwise.
std::vector<int8_t> chart_cells(const chart_samples& samples, double min_cover);

}  // namespace icecomp::import
