/*
 * Reduces samples to one value per grid cell, weighting each by the area of its part instead of
 * counting samples. Every reduction computes the shares once per row, since they depend on the row
 * alone, and reads a cell's samples as one consecutive run from first_sample. The spans must cover
 * the whole grid, as their length is not checked.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geodata/sampling.h"

namespace icecomp::geodata {

namespace {

// The weight of each part of a cell of `row`, as a share of the cell.
std::array<double, kSamplesPerCell> part_shares(int row) {
  std::array<double, kSamplesPerCell> shares{};
  const double cell = cell_area_km2(row);
  // k / kSubdivision is the line of the part within the cell, so the kSubdivision parts of a line
  // weigh the same.
  for (int k = 0; k < kSamplesPerCell; ++k) shares[size_t(k)] = part_area_km2(row, k / kSubdivision) / cell;
  return shares;
}

}  // namespace

std::vector<cell_mean> area_weighted_means(std::span<const double> values) {
  std::vector<cell_mean> cells(kCells);
  for (int row = 1; row <= kRows; ++row) {
    const auto shares = part_shares(row);
    for (int column = 1; column <= kCols; ++column) {
      const grid_cell cell{column, row};
      const double* v = values.data() + first_sample(cell);
      double weight = 0, sum = 0;
      for (int k = 0; k < kSamplesPerCell; ++k) {
        if (std::isnan(v[k])) continue;
        weight += shares[size_t(k)];
        sum += shares[size_t(k)] * v[k];
      }
      cell_mean& out = cells[size_t(cell.index())];
      out.observed_share = std::min(weight, 1.0);
      // Dividing by the observed weight keeps gaps from pulling the mean down: shares of 0.25 at
      // 10 and 0.25 at 20 give 7.5 / 0.5 = 15. A cell of only NaN gives NaN with share 0.
      out.mean = weight > 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return cells;
}

std::vector<double> selected_shares(std::span<const uint8_t> selected) {
  std::vector<double> cells(kCells, 0.0);
  for (int row = 1; row <= kRows; ++row) {
    const auto shares = part_shares(row);
    for (int column = 1; column <= kCols; ++column) {
      const grid_cell cell{column, row};
      const uint8_t* f = selected.data() + first_sample(cell);
      double share = 0;
      for (int k = 0; k < kSamplesPerCell; ++k)
        if (f[k] != 0) share += shares[size_t(k)];
      cells[size_t(cell.index())] = std::min(share, 1.0);
    }
  }
  return cells;
}

std::vector<int32_t> majority_classes(std::span<const int32_t> classes, majority_rule rule) {
  std::vector<int32_t> cells(kCells, -1);
  for (int row = 1; row <= kRows; ++row) {
    const auto shares = part_shares(row);
    for (int column = 1; column <= kCols; ++column) {
      const grid_cell cell{column, row};
      const int32_t* c = classes.data() + first_sample(cell);
      // At most kSamplesPerCell distinct classes in a cell.
      std::array<int32_t, kSamplesPerCell> seen{};
      std::array<double, kSamplesPerCell> weight{};
      int distinct = 0;
      double none = 0;
      for (int k = 0; k < kSamplesPerCell; ++k) {
        if (c[k] < 0) {
          none += shares[size_t(k)];
          continue;
        }
        int at = 0;
        while (at < distinct && seen[size_t(at)] != c[k]) ++at;
        if (at == distinct) {
          seen[size_t(at)] = c[k];
          ++distinct;
        }
        weight[size_t(at)] += shares[size_t(k)];
      }
      int32_t best = -1;
      double best_weight = 0;
      for (int at = 0; at < distinct; ++at) {
        const double w = weight[size_t(at)];
        // On equal weight the lower class wins, so the result does not depend on which was met
        // first.
        if (w > best_weight || (w == best_weight && seen[size_t(at)] < best)) {
          best = seen[size_t(at)];
          best_weight = w;
        }
      }
      // The unclassed share is compared with the best class alone, not with all classes together:
      // 0.3 and 0.25 against 0.45 gives -1. An equal share leaves the class standing.
      if (best >= 0 && rule.none_competes && none > best_weight) best = -1;
      if (best >= 0 && best_weight < rule.min_share) best = -1;
      cells[size_t(cell.index())] = best;
    }
  }
  return cells;
}

}  // namespace icecomp::geodata
