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

double quadrangle_area_km2(double north, double south, double width) {
  constexpr double f = 1.0 / kWgs84InverseFlattening;
  constexpr double e2 = f * (2.0 - f);
  const double e = std::sqrt(e2);
  // q̃(φ_north) − q̃(φ_south) taken as differences throughout, never as the
  // difference of two values near 1: the rows by the pole and the sub-cell
  // parts span sines that agree to six or seven digits.
  const double s1 = std::sin(radians(south)), s2 = std::sin(radians(north));
  const double ds = 2.0 * std::cos(radians((north + south) / 2)) * std::sin(radians((north - south) / 2));
  const double algebraic = ds * (1.0 + e2 * s1 * s2) / ((1.0 - e2 * s1 * s1) * (1.0 - e2 * s2 * s2));
  const double logarithmic = std::atanh(e * ds / (1.0 - e2 * s1 * s2)) / e;
  return kWgs84SemiMajorKm * kWgs84SemiMajorKm * (1.0 - e2) / 2.0 * radians(width) *
         (algebraic + logarithmic);
}

double cell_area_km2(int row) {
  return quadrangle_area_km2(row_north_edge(row), row_south_edge(row), kCellDegrees);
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
