// Areas of the grid's cells on a spherical Earth. A cell of row j spans
// latitudes 90 - 0.25 j (south edge) to 90.25 - 0.25 j (north edge) and
// 0.25 degrees of longitude, so every cell of a row has the same area.
#pragma once

#include <array>

#include "base/grid.h"

namespace icecomp {

// The mean Earth radius, km.
inline constexpr double kEarthRadiusKm = 6371.0088;
// Width of a cell and height of a row, degrees.
inline constexpr double kCellDegrees = 0.25;

// Edges of row j (1..180), degrees north.
constexpr double row_north_edge(int row) { return 90.25 - kCellDegrees * row; }
constexpr double row_south_edge(int row) { return 90.0 - kCellDegrees * row; }

// Area of one cell of row j (1..180), km²: R² · Δλ · (sin φ_north − sin φ_south).
double cell_area_km2(int row);

// The same for every row, index j - 1; computed once.
const std::array<double, kRows>& row_cell_areas_km2();

}  // namespace icecomp
