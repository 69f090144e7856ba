#include "import/chart_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geodata/sample_grid.h"
#include "geodata/sampling.h"

namespace icecomp::import {
namespace {

// One cell's 16 samples, row-major from the north-west part: a percent,
// -1 for not observed, 101 for ice of unknown concentration.
using parts = std::array<int, geodata::kSamplesPerCell>;

int cell_value(const parts& p, double min_cover, grid_cell cell = {20, 100}) {
  chart_samples s;
  s.known.assign(geodata::kSampleCount, std::nan(""));
  s.unknown.assign(geodata::kSampleCount, 0);
  for (int k = 0; k < geodata::kSamplesPerCell; ++k) {
    const size_t at = geodata::first_sample(cell) + size_t(k);
    if (p[size_t(k)] == 101)
      s.unknown[at] = 1;
    else if (p[size_t(k)] >= 0)
      s.known[at] = p[size_t(k)];
  }
  return chart_cells(s, min_cover)[size_t(cell.index())];
}

TEST(ChartCells, MeanCoverAndUnknownConcentration) {
  const int n = -1, u = 101;
  struct {
    const char* what;
    parts p;
    double min_cover;
    int value;
  } const cases[] = {
      {"all observed", {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, 0.5, 50},
      // 10.5 exactly (each sub-row half 10, half 11): rounded half up.
      {"half up", {10, 10, 11, 11, 10, 10, 11, 11, 10, 10, 11, 11, 10, 10, 11, 11}, 0.5, 11},
      // The northern half is a little under half of the cell's area.
      {"north half", {100, 100, 100, 100, 100, 100, 100, 100, n, n, n, n, n, n, n, n}, 0.5, -1},
      {"north half, lower cover", {100, 100, 100, 100, 100, 100, 100, 100, n, n, n, n, n, n, n, n}, 0.4, 100},
      {"south half", {n, n, n, n, n, n, n, n, 100, 100, 100, 100, 100, 100, 100, 100}, 0.5, 100},
      {"nothing, cover 0", {n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}, 0.0, -1},
      {"one part, cover 0", {n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, 30}, 0.0, 30},
      // Unknown ice over the larger southern half outweighs known water.
      {"unknown south", {0, 0, 0, 0, 0, 0, 0, 0, u, u, u, u, u, u, u, u}, 0.5, 101},
      {"unknown north", {u, u, u, u, u, u, u, u, 0, 0, 0, 0, 0, 0, 0, 0}, 0.5, 0},
      {"unknown counts as observed", {u, u, u, u, u, u, u, u, 80, 80, 80, 80, n, n, n, n}, 0.5, 101},
      {"known mean without unknown", {u, u, u, u, 40, 40, 80, 80, 40, 40, 80, 80, n, n, n, n}, 0.5, 60},
      // The western and eastern halves have exactly the same area: a tie
      // keeps the known concentration.
      {"unknown west ties known east", {u, u, 40, 40, u, u, 40, 40, u, u, 40, 40, u, u, 40, 40}, 0.5, 40},
      {"known west ties unknown east", {0, 0, u, u, 0, 0, u, u, 0, 0, u, u, 0, 0, u, u}, 0.5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_value(c.p, c.min_cover), c.value) << c.what;
}

// A cell observed over exactly --min-cover of its area counts.
TEST(ChartCells, ACellObservedExactlyToTheMinimumCoverCounts) {
  const int n = -1;
  const parts west = {30, 30, n, n, 30, 30, n, n, 30, 30, n, n, 30, 30, n, n};
  const grid_cell cell{20, 100};
  std::vector<double> known(geodata::kSampleCount, std::nan(""));
  for (int k = 0; k < geodata::kSamplesPerCell; ++k)
    if (west[size_t(k)] >= 0) known[geodata::first_sample(cell) + size_t(k)] = west[size_t(k)];
  const double half = geodata::area_weighted_means(known)[size_t(cell.index())].observed_share;
  EXPECT_NEAR(half, 0.5, 1e-12);
  EXPECT_EQ(cell_value(west, half, cell), 30);
  EXPECT_EQ(cell_value(west, std::nextafter(half, 1.0), cell), -1);
}

// Two halves of a cell, west and east, whose mean is a whole half: rounded
// up in every row, though the area-weighted mean of the two halves comes
// out a hair below the half in some rows (12.499999999999998 for 10 % and
// 15 % in rows 77 and 100, 2.4999999999999996 for 0 % and 5 % in row 100).
TEST(ChartCells, HalvesWhoseMeanIsAWholeHalfRoundUpInEveryRow) {
  for (const int row : {1, 77, 100, 180}) {
    for (const auto& [west, east] :
         {std::pair{10, 15}, std::pair{10, 11}, std::pair{0, 5}, std::pair{20, 25}}) {
      parts p{};
      for (int k = 0; k < geodata::kSamplesPerCell; ++k) p[size_t(k)] = k % 4 < 2 ? west : east;
      EXPECT_EQ(cell_value(p, 0.5, grid_cell{20, row}), (west + east + 1) / 2)
          << west << " % and " << east << " % in row " << row;
    }
  }
}

}  // namespace
}  // namespace icecomp::import
