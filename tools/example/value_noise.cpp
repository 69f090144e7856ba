/*
 * Hashes a value for each point of a coarse lattice and blends the four points around a grid cell,
 * so the same key gives the same noise. Columns wrap round; rows do not.
 */
#include "value_noise.h"

#include "geography.h"
#include "random.h"

namespace icecomp_example {

value_noise::value_noise(uint64_t key, int cell_cols, int cell_rows, int rows)
    : cell_cols_(cell_cols), cell_rows_(cell_rows), lattice_cols_(grid_cols / cell_cols) {
  // at() also reads row iy + 1: with 720 rows in cells of 40, iy reaches 17, so 19 lattice rows
  // are needed.
  const int lattice_rows = (rows - 1) / cell_rows + 2;
  lattice_.resize(static_cast<std::size_t>(lattice_rows) * lattice_cols_);
  for (int iy = 0; iy < lattice_rows; ++iy) {
    for (int ix = 0; ix < lattice_cols_; ++ix) {
      lattice_[static_cast<std::size_t>(iy) * lattice_cols_ + ix] =
          hashed_range(hash_keys(key, static_cast<uint64_t>(ix), static_cast<uint64_t>(iy)), 0, 1023);
    }
  }
}

int value_noise::at(int col, int row) const {
  const int x = col - 1;
  const int y = row - 1;
  const int ix = x / cell_cols_;
  const int iy = y / cell_rows_;
  const int fx = x % cell_cols_;
  const int fy = y % cell_rows_;
  const int ix1 = ix + 1 == lattice_cols_ ? 0 : ix + 1;
  // Bilinear interpolation in integers, exact on every platform.
  const int top = lattice(ix, iy) * (cell_cols_ - fx) + lattice(ix1, iy) * fx;
  const int bottom = lattice(ix, iy + 1) * (cell_cols_ - fx) + lattice(ix1, iy + 1) * fx;
  // The weights add up to the divisor, which keeps the result within 0..1023.
  return (top * (cell_rows_ - fy) + bottom * fy) / (cell_cols_ * cell_rows_);
}

}  // namespace icecomp_example
