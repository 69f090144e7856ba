/*
 * Gives the area of one cell of a 1-based grid row on a sphere, and keeps every row's area in a
 * table built once, on first use.
 */
#include "series/cell_area.h"

#include <cmath>
#include <numbers>

namespace icecomp {

namespace {

double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

}  // namespace

double cell_area_km2(int row) {
  const double width = radians(kCellDegrees);
  return kEarthRadiusKm * kEarthRadiusKm * width *
         (std::sin(radians(row_north_edge(row))) - std::sin(radians(row_south_edge(row))));
}

const std::array<double, kRows>& row_cell_areas_km2() {
  // Row 1 sits at index 0, so callers that count rows from 0 index it directly.
  static const std::array<double, kRows> areas = [] {
    std::array<double, kRows> a{};
    for (int j = 1; j <= kRows; ++j) a[static_cast<size_t>(j - 1)] = cell_area_km2(j);
    return a;
  }();
  return areas;
}

}  // namespace icecomp
