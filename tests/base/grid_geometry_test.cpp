#include "base/grid_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

}  // namespace
}  // namespace icecomp
