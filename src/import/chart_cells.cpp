#include "import/chart_cells.h"

#include <cmath>

#include "geodata/sampling.h"

namespace icecomp::import {

std::vector<int8_t> chart_cells(const chart_samples& samples, double min_cover) {
  const std::vector<geodata::cell_mean> known = geodata::area_weighted_means(samples.known);
  const std::vector<double> unknown = geodata::selected_shares(samples.unknown);
  std::vector<int8_t> cells(kCells, kNoObservationByte);
  for (size_t c = 0; c < cells.size(); ++c) {
    const double known_share = known[c].observed_share;
    const double observed = known_share + unknown[c];
    // A cell nothing observes stays empty even with --min-cover 0.
    if (observed <= 0 || observed < min_cover) continue;
    if (unknown[c] > known_share) {
      cells[c] = kUnknownConcentration;
      continue;
    }
    cells[c] = static_cast<int8_t>(std::floor(known[c].mean + 0.5));
  }
  return cells;
}

}  // namespace icecomp::import
