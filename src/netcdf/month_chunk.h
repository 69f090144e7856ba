// One month of every per-cell variable as the bytes of its HDF5 chunk,
// cut out of the store's month slice in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/cell_stat.h"
#include "netcdf/chunk_layout.h"

namespace icecomp {

// The chunks of one month before any filter, chunk_bytes(v) each, and
// which source codes its counted cells hold (index code + 128).
struct month_chunks {
  std::array<std::vector<uint8_t>, kCellVariables> raw;
  std::array<bool, 256> codes{};
};

// Cuts every variable of one month from `slice` in one pass over its cells.
// A cell-month with fewer than `min_obs` observations is empty: the fills
// in the byte variables and in source, its exact count in nobs. Otherwise
// the concentrations hold the rounded mean, the minimum and the maximum,
// each the fill where it was a special value, with the status bit saying
// so; source holds the code. nobs and source are 16-bit little-endian,
// planar (all low bytes, then all high bytes) when `shuffled`, which is
// what HDF5's shuffle filter makes of them. `codes` is filled from the source chunk.
// With AVX2 16 cells a step; without it cut_month_plain.
void cut_month(const cell_stat* slice, int min_obs, bool shuffled, month_chunks& out);

// The same, one cell at a time: what cut_month must match.
void cut_month_plain(const cell_stat* slice, int min_obs, bool shuffled, month_chunks& out);

// cut_month's cut of cells [0, n) of a month, n <= kCells, into the first n
// elements of each chunk of `out`, already chunk_bytes long (the high bytes
// of a shuffled nobs or source at kCells + k); `codes` is left as it is. A month is a
// whole number of vector steps, so only this reaches the scalar tail: for
// the tests.
void cut_month_cells(const cell_stat* cells, int n, int min_obs, bool shuffled, month_chunks& out);

}  // namespace icecomp
