/*
 * Serves the ellipsoidal area of a sub-cell part from a table filled on first use; a lookup by
 * sample number is first reduced to its row and sub-row, since longitude does not change the area.
 */
#include "geodata/sample_grid.h"

#include <array>

namespace icecomp::geodata {

namespace {

// The ellipsoid's area of each part of each row, computed once.
const std::array<double, size_t{kRows} * kSubdivision>& part_areas() {
  static const auto areas = [] {
    std::array<double, size_t{kRows} * kSubdivision> a{};
    const double part = kCellDegrees / kSubdivision;
    for (int row = 1; row <= kRows; ++row) {
      for (int sub = 0; sub < kSubdivision; ++sub) {
        const double north = row_north_edge(row) - sub * part;
        const double south = north - part;
        // Rows count from 1 and sub-rows from 0, so row 2, sub-row 1 lands at 1 · 4 + 1 = 5.
        a[size_t(row - 1) * kSubdivision + size_t(sub)] = quadrangle_area_km2(north, south, part);
      }
    }
    return a;
  }();
  return areas;
}

}  // namespace

double part_area_km2(int row, int sub_row) {
  return part_areas()[size_t(row - 1) * kSubdivision + size_t(sub_row)];
}

double sample_area_km2(size_t sample) {
  return part_area_km2(row_of_sample(sample), sub_row_of_sample(sample));
}

}  // namespace icecomp::geodata
