// Where the composite grid lies on the Earth. Rows j = 1..180 run southward
// from the pole: row j spans 90.25 - 0.25 j (north edge) down to 90 - 0.25 j
// degrees north. Columns i = 1..1440 run eastward from 0 E: column i spans
// 0.25 (i - 1) (west edge) to 0.25 i degrees east. Every reader and writer
// that places a cell takes it from here.
#pragma once

#include <array>
#include <optional>

#include "base/grid.h"

namespace icecomp {

// Width of a column and height of a row, degrees.
inline constexpr double kCellDegrees = 0.25;
// The grid's outer edges, degrees.
inline constexpr double kGridNorth = 90.0;
inline constexpr double kGridSouth = 45.0;
inline constexpr double kGridWest = 0.0;
inline constexpr double kGridEast = 360.0;
// The WGS 84 ellipsoid, on which the grid's latitudes and longitudes lie
// and its cells' areas are measured: semi-major axis (km) and flattening.
inline constexpr double kWgs84SemiMajorKm = 6378.137;
inline constexpr double kWgs84InverseFlattening = 298.257223563;

// Edges and centre of row j (1..180), degrees north.
constexpr double row_north_edge(int row) { return kGridNorth + kCellDegrees - kCellDegrees * row; }
constexpr double row_south_edge(int row) { return kGridNorth - kCellDegrees * row; }
constexpr double row_centre(int row) { return kGridNorth + kCellDegrees / 2 - kCellDegrees * row; }

// Edges and centre of column i (1..1440), degrees east.
constexpr double column_west_edge(int column) { return kCellDegrees * (column - 1); }
constexpr double column_east_edge(int column) { return kCellDegrees * column; }
constexpr double column_centre(int column) { return kCellDegrees * column - kCellDegrees / 2; }

// The affine map from (pixel column, pixel row), counted from 0 at the
// grid's north-west corner, to (longitude, latitude), in GDAL's order:
// lon = t[0] + x t[1] + y t[2], lat = t[3] + x t[4] + y t[5].
inline constexpr std::array<double, 6> kGeoTransform = {kGridWest, kCellDegrees, 0.0,
                                                        kGridNorth, 0.0, -kCellDegrees};

// One cell, 1-based as the rows and columns above.
struct grid_cell {
  int column = 0;
  int row = 0;
  // Index of the cell in a month slice (row-major, column fastest).
  constexpr int index() const { return (row - 1) * kCols + (column - 1); }
  friend constexpr bool operator==(grid_cell, grid_cell) = default;
};

// The cell that holds a point. Longitude may be given in any convention
// (-180..180 or 0..360, or further round); latitude must lie in (45, 90].
// A point on an edge belongs to the cell east or south of it, except on the
// pole, which belongs to row 1. None for a point south of 45 N or not finite.
std::optional<grid_cell> cell_of(double lon, double lat);

// Area on the ellipsoid of the quadrangle between the parallels `south` and
// `north` (degrees, south <= north) and `width` degrees of longitude, km²:
// a²(1 − e²)/2 · Δλ · (q̃(φ_north) − q̃(φ_south)), where
// q̃(φ) = sin φ / (1 − e² sin² φ) + atanh(e sin φ) / e, which is the zone
// 2π R_q² (sin β_north − sin β_south) of the authalic latitude β, cut to Δλ.
double quadrangle_area_km2(double north, double south, double width);

// Area of one cell of row j (1..180) on the ellipsoid, km² and m².
double cell_area_km2(int row);
double cell_area_m2(int row);

// The same for every row, index j - 1; computed once.
const std::array<double, kRows>& row_cell_areas_km2();

}  // namespace icecomp
