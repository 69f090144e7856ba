#include "import/grid_window.h"

#include <array>

#include "base/grid.h"

namespace icecomp::import {

std::optional<grid_window> smallest_window(const std::vector<const std::vector<int8_t>*>& grids) {
  std::array<bool, kCols> column_seen{};
  int first_row = 0, last_row = 0;
  for (const auto* grid : grids) {
    for (int c = 0; c < kCells; ++c) {
      if ((*grid)[size_t(c)] < 0) continue;
      const int row = c / kCols + 1;
      column_seen[size_t(c % kCols)] = true;
      if (first_row == 0 || row < first_row) first_row = row;
      if (row > last_row) last_row = row;
    }
  }
  if (first_row == 0) return std::nullopt;

  int first = 0, last = 0;  // 1-based columns of the plain run
  for (int c = 1; c <= kCols; ++c) {
    if (!column_seen[size_t(c - 1)]) continue;
    if (first == 0) first = c;
    last = c;
  }
  // The longest run of unobserved columns inside the plain run: leaving it
  // out, the window starts after it and wraps round to before it.
  int gap_begin = 0, gap_length = 0;
  for (int c = first; c <= last;) {
    if (column_seen[size_t(c - 1)]) {
      ++c;
      continue;
    }
    const int begin = c;
    while (!column_seen[size_t(c - 1)]) ++c;
    if (c - begin > gap_length) {
      gap_begin = begin;
      gap_length = c - begin;
    }
  }
  const int plain = last - first + 1;
  const int wrapped = kCols - gap_length;
  grid_window w;
  w.row0 = first_row - 1;
  w.nrow = last_row - first_row + 1;
  if (gap_length > 0 && wrapped < plain) {
    w.col0 = gap_begin + gap_length - 1;  // the column after the gap, 0-based
    w.ncol = wrapped;
  } else {
    w.col0 = first - 1;
    w.ncol = plain;
  }
  return w;
}

bool window_holds(const grid_window& w, int column, int row) {
  if (row <= w.row0 || row > w.row0 + w.nrow) return false;
  const int offset = ((column - 1 - w.col0) % kCols + kCols) % kCols;
  return offset < w.ncol;
}

}  // namespace icecomp::import
