// How a month of each per-cell variable (base/netcdf_layout.h) is laid out
// as one HDF5 chunk of (1, 180, 1440) elements.
#pragma once

#include <cstddef>

#include "base/grid.h"
#include "base/netcdf_layout.h"

namespace icecomp {

// Bytes per element in the file: nobs (a count) and source (a code) are
// 16-bit little-endian, the others bytes.
constexpr size_t element_bytes(cell_variable v) {
  return v == cell_variable::nobs || v == cell_variable::source ? 2 : 1;
}
constexpr size_t chunk_bytes(cell_variable v) { return element_bytes(v) * kCells; }

}  // namespace icecomp
