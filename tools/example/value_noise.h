// Smooth noise on the grid, for shapes that should look like geography or
// weather rather than salt and pepper: coastlines, the patches of a second
// contributor in the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icecomp_example {

// Values in 0..1023 that vary smoothly over cells of `cell_cols` x
// `cell_rows` grid cells, for grid rows 1..`rows`. `cell_cols` must divide
// 1440 so the noise wraps around the pole without a seam.
class value_noise {
 public:
  value_noise(uint64_t key, int cell_cols, int cell_rows, int rows);
  // `col` and `row` are 1-based.
  int at(int col, int row) const;

 private:
  int lattice(int ix, int iy) const { return lattice_[static_cast<std::size_t>(iy) * lattice_cols_ + ix]; }
  int cell_cols_, cell_rows_, lattice_cols_;
  std::vector<int> lattice_;
};

}  // namespace icecomp_example
