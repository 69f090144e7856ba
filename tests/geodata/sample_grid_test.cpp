/*
 * Checks how a cell divides into sample parts, first by area and then by position, including the
 * cells at both ends of the grid.
 */
#include "geodata/sample_grid.h"

#include <gtest/gtest.h>

#include <numeric>

namespace icecomp::geodata {
namespace {

TEST(SampleGrid, PartsAddUpToTheirCell) {
  for (int row : {1, 2, 90, 179, 180}) {
    double sum = 0;
    // Parts run west to east, then southward, so the quotient is the part's row and its area is
    // added once for each part in that row.
    for (int k = 0; k < kSamplesPerCell; ++k) sum += part_area_km2(row, k / kSubdivision);
    EXPECT_NEAR(sum, cell_area_km2(row), 1e-9 * cell_area_km2(row)) << "row " << row;
  }
  // The northern parts of a cell are the smaller ones.
  EXPECT_LT(part_area_km2(1, 0), part_area_km2(1, 3));
}

TEST(SampleGrid, SamplesLieAtThePartCentres) {
  struct {
    grid_cell cell;
    int part;
    double lon, lat;
  } const cases[] = {
      {{1, 1}, 0, 0.03125, 89.96875},
      {{1, 1}, 15, 0.21875, 89.78125},
      {{1440, 180}, 15, 359.96875, 45.03125},
      {{41, 77}, 4, 10.03125, 70.90625},
  };
  for (const auto& c : cases) {
    // With four parts a side, part 4 starts the second row: in cell (41, 77), which spans
    // 10..10.25 E and 70.75..71 N, its centre is 10.03125 E, 70.90625 N.
    const size_t s = first_sample(c.cell) + size_t(c.part);
    EXPECT_DOUBLE_EQ(sample_lon(s), c.lon);
    EXPECT_DOUBLE_EQ(sample_lat(s), c.lat);
    EXPECT_EQ(row_of_sample(s), c.cell.row);
    EXPECT_EQ(column_of_sample(s), c.cell.column);
    EXPECT_EQ(cell_of(sample_lon(s), sample_lat(s)), c.cell);
  }
}

}  // namespace
}  // namespace icecomp::geodata
