#include "base/grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace icecomp {

namespace {

double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

}  // namespace

std::optional<grid_cell> cell_of(double lon, double lat) {
  if (!std::isfinite(lon) || !std::isfinite(lat) || lat > kGridNorth || lat <= kGridSouth) return std::nullopt;
  double east = std::fmod(lon, 360.0);
  if (east < 0) east += 360.0;
  if (east >= 360.0) east = 0.0;  // fmod of a value just below 0 can round up to 360
  const int column = std::min(kCols, static_cast<int>(std::floor(east / kCellDegrees)) + 1);
  const int row = std::clamp(static_cast<int>(std::floor((kGridNorth - lat) / kCellDegrees)) + 1, 1, kRows);
  return grid_cell{column, row};
}

double cell_area_km2(int row) {
  const double width = radians(kCellDegrees);
  return kEarthRadiusKm * kEarthRadiusKm * width *
         (std::sin(radians(row_north_edge(row))) - std::sin(radians(row_south_edge(row))));
}

double cell_area_m2(int row) { return cell_area_km2(row) * 1e6; }

const std::array<double, kRows>& row_cell_areas_km2() {
  static const std::array<double, kRows> areas = [] {
    std::array<double, kRows> a{};
    for (int j = 1; j <= kRows; ++j) a[static_cast<size_t>(j - 1)] = cell_area_km2(j);
    return a;
  }();
  return areas;
}

}  // namespace icecomp
