#include "base/grid_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace icecomp {
namespace {

constexpr double kPi = std::numbers::pi;
double radians(double degrees) { return degrees * kPi / 180.0; }

TEST(CellArea, RowEdgesSpanFortyFiveToNinetyNorth) {
  EXPECT_EQ(row_north_edge(1), 90.0);
  EXPECT_EQ(row_south_edge(1), 89.75);
  EXPECT_EQ(row_north_edge(180), 45.25);
  EXPECT_EQ(row_south_edge(180), 45.0);
}

// The ellipsoid's area element a²(1 − e²) cos φ / (1 − e² sin² φ)² dφ dλ,
// integrated numerically (composite Simpson, 4096 steps) over a quadrangle,
// km²: the closed form must agree with it.
double integrated_area_km2(double north, double south, double width) {
  const double a = 6378.137, f = 1 / 298.257223563, e2 = f * (2 - f);
  const auto element = [&](double phi) {
    const double w = 1 - e2 * std::sin(phi) * std::sin(phi);
    return a * a * (1 - e2) * std::cos(phi) / (w * w);
  };
  constexpr int kSteps = 4096;
  const double lo = radians(south), h = (radians(north) - lo) / kSteps;
  double sum = element(lo) + element(radians(north));
  for (int k = 1; k < kSteps; ++k) sum += (k % 2 == 1 ? 4 : 2) * element(lo + k * h);
  return sum * h / 3 * radians(width);
}

// Quadrangles of every size the code takes (a sub-cell part by the pole, a
// cell of the first, a middle and the last row, a box, the whole grid)
// against the numerical integral, and against figures worked out apart
// from this code (an adaptive quadrature at 40 digits).
TEST(CellArea, ClosedFormMatchesTheEllipsoidsAreaElement) {
  struct quadrangle_case {
    double north, south, width;
    double km2;  // worked out apart; 0 where none was
  };
  const quadrangle_case kCases[] = {
      {90.0, 89.9375, 0.0625, 0},
      {89.8125, 89.75, 0.0625, 0},
      {90.0, 89.75, 0.25, 1.70108565668891},
      {67.75, 67.5, 0.25, 296.235074666941},
      {45.25, 45.0, 0.25, 546.468790694876},
      {45.0625, 45.0, 0.0625, 0},
      {75.0, 70.0, 10.0, 187281.370679971},
      {90.0, 80.0, 360.0, 3908572.76183657},
      {90.0, 45.0, 360.0, 75101641.0517102},
  };
  for (const quadrangle_case& c : kCases) {
    const double closed = quadrangle_area_km2(c.north, c.south, c.width);
    const double integrated = integrated_area_km2(c.north, c.south, c.width);
    EXPECT_NEAR(closed, integrated, 1e-9 * integrated) << c.north << " " << c.south << " " << c.width;
    if (c.km2 > 0) {
      EXPECT_NEAR(closed, c.km2, 1e-9 * c.km2) << c.north << " " << c.south << " " << c.width;
    }
  }
}

// The whole grid is the ellipsoid's cap north of 45 N, about 0.54 % above
// the zone 2πR²(1 − sin 45°) of the sphere of the mean radius 6371.0088 km;
// the first row alone is the cap north of 89.75 N.
TEST(CellArea, RowsAddUpToTheEllipsoidsCap) {
  double grid = 0;
  for (double a : row_cell_areas_km2()) grid += a * kCols;
  const double cap = 75101641.0517102;
  EXPECT_NEAR(grid, cap, 1e-9 * cap);
  const double r = 6371.0088, sphere = 2 * kPi * r * r * (1 - std::sin(radians(45)));
  EXPECT_NEAR(grid / sphere, 1.0054, 0.0001);
  const double pole = integrated_area_km2(90.0, 89.75, 360.0);
  EXPECT_NEAR(cell_area_km2(1) * kCols, pole, 1e-9 * pole);
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(row_cell_areas_km2()[static_cast<size_t>(row - 1)], cell_area_km2(row)) << "row " << row;
    EXPECT_EQ(cell_area_m2(row), cell_area_km2(row) * 1e6) << "row " << row;
  }
  // Cells grow southward.
  for (int row = 2; row <= kRows; ++row)
    EXPECT_GT(cell_area_km2(row), cell_area_km2(row - 1)) << "row " << row;
}

// Centres halfway between the edges: 89.875 … 45.125 N, 0.125 … 359.875 E,
// as the NetCDF file's coordinates give them.
TEST(GridGeometry, CentresLieHalfwayBetweenTheEdges) {
  EXPECT_EQ(row_centre(1), 89.875);
  EXPECT_EQ(row_centre(180), 45.125);
  EXPECT_EQ(column_centre(1), 0.125);
  EXPECT_EQ(column_centre(1440), 359.875);
  for (int j = 1; j <= kRows; ++j) EXPECT_EQ(row_centre(j), (row_north_edge(j) + row_south_edge(j)) / 2);
  for (int i = 1; i <= kCols; ++i) {
    EXPECT_EQ(column_centre(i), (column_west_edge(i) + column_east_edge(i)) / 2);
    EXPECT_EQ(column_east_edge(i), column_west_edge(i + 1));
  }
}

// Pixel (x, y) counted from the north-west corner maps to the corner of
// cell (x + 1, y + 1), and the pixel's middle to that cell's centre.
TEST(GridGeometry, GeoTransformMapsPixelsOntoCells) {
  const auto& t = kGeoTransform;
  for (const grid_cell c : {grid_cell{1, 1}, grid_cell{61, 80}, grid_cell{1440, 180}}) {
    const double x = c.column - 1, y = c.row - 1;
    EXPECT_EQ(t[0] + x * t[1] + y * t[2], column_west_edge(c.column));
    EXPECT_EQ(t[3] + x * t[4] + y * t[5], row_north_edge(c.row));
    EXPECT_EQ(t[0] + (x + 0.5) * t[1], column_centre(c.column));
    EXPECT_EQ(t[3] + (y + 0.5) * t[5], row_centre(c.row));
  }
}

// The cell of a point: centres, edges (a point on an edge belongs to the
// cell east or south of it), the pole, either longitude convention, and the
// points off the grid.
TEST(GridGeometry, CellOfAPoint) {
  struct point_case {
    double lon, lat;
    std::optional<grid_cell> cell;
  };
  const double nan = std::nan("");
  const point_case kCases[] = {
      {15.125, 70.125, grid_cell{61, 80}},
      {15.0, 70.0, grid_cell{61, 81}},
      {14.99, 70.01, grid_cell{60, 80}},
      {0.0, 90.0, grid_cell{1, 1}},
      {359.99, 45.01, grid_cell{1440, 180}},
      {-0.125, 60.0, grid_cell{1440, 121}},
      {-180.0, 80.0, grid_cell{721, 41}},
      {180.0, 80.0, grid_cell{721, 41}},
      {720.125, 89.9, grid_cell{1, 1}},
      {10.0, 45.0, std::nullopt},
      {10.0, 90.01, std::nullopt},
      {nan, 60.0, std::nullopt},
      {10.0, nan, std::nullopt},
  };
  for (const point_case& c : kCases) {
    EXPECT_EQ(cell_of(c.lon, c.lat), c.cell) << c.lon << " " << c.lat;
    if (c.cell) {
      EXPECT_EQ(c.cell->index(), (c.cell->row - 1) * kCols + c.cell->column - 1);
      // The centre of the cell found lies in it.
      EXPECT_EQ(cell_of(column_centre(c.cell->column), row_centre(c.cell->row)), c.cell);
    }
  }
}

}  // namespace
}  // namespace icecomp
