// Cuts the five byte-grid rows of a row of cells in one pass: the low 8
// bits of `mea`, the count capped at 255, and the stored `max`, `min` and
// `src`, one byte per cell each (doc/formats.md, "Byte-grid composite
// files").
#pragma once

#include <array>
#include <cstdint>

#include "base/cell_stat.h"

namespace icecomp {

// out[kind] (by output_kind) receives `n` bytes for cells[0, n).
using kind_rows = std::array<uint8_t*, 5>;
void cut_grid_bytes(const cell_stat* cells, int n, const kind_rows& out);

// The same, one cell at a time: what cut_grid_bytes must match.
void cut_grid_bytes_plain(const cell_stat* cells, int n, const kind_rows& out);

}  // namespace icecomp
