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

// The whole grid is the zone 45..90 N: 2πR²(1 − sin 45°), and the first row
// alone the polar cap north of 89.75 N.
TEST(CellArea, BandsMatchTheSphericalZone) {
  const double r2 = kEarthRadiusKm * kEarthRadiusKm;
  double band = 0;
  for (double a : row_cell_areas_km2()) band += a * kCols;
  EXPECT_NEAR(band, 2 * kPi * r2 * (1 - std::sin(radians(45))), 1e-9 * band);
  const double cap = 2 * kPi * r2 * (1 - std::sin(radians(89.75)));
  EXPECT_NEAR(cell_area_km2(1) * kCols, cap, 1e-9 * cap);
}

// One cell against the product form of the same closed form,
// R² Δλ · 2 cos(φ_mid) sin(Δφ / 2), and against figures worked out apart.
TEST(CellArea, OneCellMatchesTheClosedForm) {
  struct row_case {
    int row;
    double km2;  // worked out apart from this code
  };
  for (const row_case& c : {row_case{1, 1.68592}, row_case{90, 294.16837}, row_case{180, 545.23819}}) {
    const double mid = radians(90.125 - 0.25 * c.row);
    const double product =
        kEarthRadiusKm * kEarthRadiusKm * radians(0.25) * 2 * std::cos(mid) * std::sin(radians(0.125));
    EXPECT_NEAR(cell_area_km2(c.row), product, 1e-9 * product) << "row " << c.row;
    EXPECT_NEAR(cell_area_km2(c.row), c.km2, 1e-5) << "row " << c.row;
    EXPECT_EQ(row_cell_areas_km2()[static_cast<size_t>(c.row - 1)], cell_area_km2(c.row));
  }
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
