// Outlines of a set of grid cells as closed rings on the lattice of cell
// corners, for writing the cells of a region or of the land as polygons.
#pragma once

#include <functional>
#include <vector>

namespace icecomp_example {

// A corner of the lattice: column edge x (0..1440, west edge of column
// x + 1; 1440 is 0 again) and row edge y (0 at the pole, row r spans y =
// r - 1 .. r southward).
struct lattice_point {
  int x, y;
  friend bool operator==(lattice_point, lattice_point) = default;
};
using lattice_ring = std::vector<lattice_point>;

// The boundaries of the cells (col 1..1440, row 1..rows) for which `inside`
// holds, each ring closed (its first point repeated last), with the cells
// on its left when the pole is up: outer rings run counter-clockwise, holes
// clockwise, in longitude and latitude. Columns wrap around: a set across
// 0 E gives one ring whose x steps from 1439 to 1440 and on from 0.
std::vector<lattice_ring> outline_cells(int rows, const std::function<bool(int col, int row)>& inside);

// Longitude and latitude of a lattice point, degrees (longitude 0..360).
inline double lattice_lon(lattice_point p) { return 0.25 * p.x; }
inline double lattice_lat(lattice_point p) { return 90.0 - 0.25 * p.y; }

}  // namespace icecomp_example
