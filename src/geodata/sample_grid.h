// The sub-cell samples of the composite grid. Each cell is split into
// kSubdivision × kSubdivision equal parts in longitude and latitude, and
// each part is represented by the point at its centre, weighted by the
// part's area on the ellipsoid (the parts of one cell differ by latitude, the
// northern ones are smaller). A cell's value from a chart is reduced from
// its samples, so both the importer and the region masks place outlines
// to about half a part, 1/8 of a cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/grid.h"
#include "base/grid_geometry.h"

namespace icecomp::geodata {

inline constexpr int kSubdivision = 4;
inline constexpr int kSamplesPerCell = kSubdivision * kSubdivision;
inline constexpr size_t kSampleCount = size_t{kCells} * kSamplesPerCell;  // 4147200

// Sample s belongs to cell s / kSamplesPerCell (the cell's index(), row-
// major) and, within it, to part s % kSamplesPerCell = sub_row ·
// kSubdivision + sub_column, sub-rows counted southward from the cell's
// north edge and sub-columns eastward from its west edge.
constexpr size_t first_sample(grid_cell cell) { return size_t(cell.index()) * kSamplesPerCell; }
constexpr int cell_index_of_sample(size_t sample) { return int(sample / kSamplesPerCell); }
constexpr int row_of_sample(size_t sample) { return cell_index_of_sample(sample) / kCols + 1; }
constexpr int column_of_sample(size_t sample) { return cell_index_of_sample(sample) % kCols + 1; }
constexpr int sub_row_of_sample(size_t sample) { return int(sample % kSamplesPerCell) / kSubdivision; }
constexpr int sub_column_of_sample(size_t sample) { return int(sample % kSamplesPerCell) % kSubdivision; }

// Where a sample lies, degrees east (0..360) and north.
constexpr double sample_lon(size_t sample) {
  return column_west_edge(column_of_sample(sample)) +
         (sub_column_of_sample(sample) + 0.5) * (kCellDegrees / kSubdivision);
}
constexpr double sample_lat(size_t sample) {
  return row_north_edge(row_of_sample(sample)) -
         (sub_row_of_sample(sample) + 0.5) * (kCellDegrees / kSubdivision);
}

// Area of the part a sample stands for, km²; the kSamplesPerCell parts of
// a cell add up to cell_area_km2 of its row.
double sample_area_km2(size_t sample);
// The same by row (1..180) and sub-row (0..kSubdivision-1).
double part_area_km2(int row, int sub_row);

}  // namespace icecomp::geodata
