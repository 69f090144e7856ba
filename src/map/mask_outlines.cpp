/*
 * Turns a region mask on the grid into a layer of border lines and label points. Two passes
 * compare each cell with its southern and eastern neighbour and join adjoining edges into long
 * lines. Two more find the middle of each region and then the cell nearest to it, which carries
 * the name. All of them read the mask through region_at, which handles the grid's edges.
 */
#include "map/mask_outlines.h"

#include <cmath>
#include <vector>

#include "base/grid.h"
#include "base/grid_geometry.h"

namespace icecomp::map {

namespace {

// Columns wrap around the globe: with 1440 columns, column 1441 reads column 1 and column 0 reads
// column 1440. Rows do not wrap; beyond the first and last there is no region.
int16_t region_at(const region_mask& mask, int column, int row) {
  const int c = (column - 1 + kCols) % kCols + 1;
  if (row < 1 || row > kRows) return kNoRegion;
  return mask.cell_region[static_cast<size_t>(grid_cell{c, row}.index())];
}

// The feature -1 ties a border to no single region, unlike a label point, whose feature is its
// region's index.
void add_line(shape_layer& layer, double lon0, double lat0, double lon1, double lat1) {
  shape_part p;
  p.what = shape_part::kind::line;
  p.feature = -1;
  p.lon = {lon0, lon1};
  p.lat = {lat0, lat1};
  layer.parts.push_back(std::move(p));
}

}  // namespace

shape_layer outline_mask(const region_mask& mask) {
  shape_layer layer;
  layer.file = mask.file;
  // A mask without a value for every cell gives an empty layer; this also keeps region_at within
  // the array.
  if (mask.cell_region.size() != static_cast<size_t>(kCells)) return layer;
  // Region 3 beside region 5, or beside a cell of no region, makes a border; two cells of no
  // region do not.
  const auto differ = [&](int c0, int r0, int c1, int r1) {
    const int16_t a = region_at(mask, c0, r0), b = region_at(mask, c1, r1);
    return a != b && (a != kNoRegion || b != kNoRegion);
  };
  // Borders along the south edge of each row, joined along the row.
  for (int row = 1; row < kRows; ++row) {
    // If the columns 10 to 12 differ from the row below, one line runs from the west edge of 10 to
    // the east edge of 12. A run ends at the last column, so a border across 0 E becomes two
    // lines.
    for (int column = 1; column <= kCols;) {
      if (!differ(column, row, column, row + 1)) {
        ++column;
        continue;
      }
      int end = column;
      while (end < kCols && differ(end + 1, row, end + 1, row + 1)) ++end;
      add_line(layer, column_west_edge(column), row_south_edge(row), column_east_edge(end),
               row_south_edge(row));
      column = end + 1;
    }
  }
  // Borders along the east edge of each column, joined down the column.
  for (int column = 1; column <= kCols; ++column) {
    for (int row = 1; row <= kRows;) {
      // For the last column the neighbour is column 1 through the wrap, so the border along 0 E is
      // found too.
      if (!differ(column, row, column + 1, row)) {
        ++row;
        continue;
      }
      int end = row;
      while (end < kRows && differ(column, end + 1, column + 1, end + 1)) ++end;
      add_line(layer, column_east_edge(column), row_north_edge(row), column_east_edge(column),
               row_south_edge(end));
      row = end + 1;
    }
  }
  // The middle of each region: the mean of its cells' centres as unit
  // vectors, weighted by area; the label goes on the region's cell nearest
  // to it, so that it lies inside the region.
  const size_t n = mask.regions.size();
  // Indexed by the mask's region codes, so any code other than kNoRegion must be below the number
  // of regions.
  std::vector<double> sx(n, 0), sy(n, 0), sz(n, 0);
  const auto unit = [](int column, int row, double& x, double& y, double& z) {
    // Vectors are averaged because longitudes cannot be: the mean of 359.875 and 0.125 would be
    // 180, on the far side of the globe.
    const double lon = column_centre(column) * M_PI / 180, lat = row_centre(row) * M_PI / 180;
    x = std::cos(lat) * std::cos(lon);
    y = std::cos(lat) * std::sin(lon);
    z = std::sin(lat);
  };
  for (int row = 1; row <= kRows; ++row) {
    const double area = cell_area_km2(row);
    for (int column = 1; column <= kCols; ++column) {
      const int16_t r = region_at(mask, column, row);
      if (r == kNoRegion) continue;
      double x, y, z;
      unit(column, row, x, y, z);
      sx[static_cast<size_t>(r)] += area * x;
      sy[static_cast<size_t>(r)] += area * y;
      sz[static_cast<size_t>(r)] += area * z;
    }
  }
  // -2 lies below any cosine, so a region's first cell always replaces it; what still holds -2 at
  // the end has no label.
  std::vector<double> best(n, -2);
  std::vector<grid_cell> at(n);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kCols; ++column) {
      const int16_t r = region_at(mask, column, row);
      if (r == kNoRegion) continue;
      const size_t k = static_cast<size_t>(r);
      const double length = std::sqrt(sx[k] * sx[k] + sy[k] * sy[k] + sz[k] * sz[k]);
      // A sum of zero has no direction and would divide by zero.
      if (length == 0) continue;
      double x, y, z;
      unit(column, row, x, y, z);
      // The cosine of the angle between the cell and the middle: the larger, the nearer. On a tie
      // the first cell met stays, the northernmost.
      const double d = (x * sx[k] + y * sy[k] + z * sz[k]) / length;
      if (d > best[k]) {
        best[k] = d;
        at[k] = {column, row};
      }
    }
  }
  for (size_t k = 0; k < n; ++k) {
    if (best[k] < -1) continue;
    shape_part p;
    p.what = shape_part::kind::label_point;
    p.feature = static_cast<int64_t>(k);
    p.lon = {column_centre(at[k].column)};
    p.lat = {row_centre(at[k].row)};
    p.label = mask.regions[k].name;
    layer.parts.push_back(std::move(p));
  }
  return layer;
}

}  // namespace icecomp::map
