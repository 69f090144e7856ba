#include "import/chart_cells.h"

#include <cmath>

#include "geodata/sampling.h"

namespace icecomp::import {

namespace {

// The area-weighted mean of parts whose exact mean is a whole half can come
// out a hair below it (12.499999999999998 for halves of 10 and 15 %); such
// a mean still rounds up. Concentrations are within 0..100, so the sums
// err by far less than this, and no mean that is truly below a half comes
// this close to it.
constexpr double kHalfTolerance = 1e-9;

}  // namespace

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
    cells[c] = static_cast<int8_t>(std::floor(known[c].mean + 0.5 + kHalfTolerance));
  }
  return cells;
}

}  // namespace icecomp::import
