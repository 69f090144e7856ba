// The five per-cell variables of the file and how a month of each is laid
// out as one HDF5 chunk of (1, 180, 1440) elements.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/grid.h"

namespace icecomp {

enum class cell_variable : int { ice_conc, ice_conc_min, ice_conc_max, nobs, source };
inline constexpr int kCellVariables = 5;

inline constexpr std::array<const char*, kCellVariables> kCellVariableNames = {
    "ice_conc", "ice_conc_min", "ice_conc_max", "nobs", "source"};

// Bytes per element in the file: nobs is a 16-bit count, the others bytes.
constexpr size_t element_bytes(cell_variable v) { return v == cell_variable::nobs ? 2 : 1; }
constexpr size_t chunk_bytes(cell_variable v) { return element_bytes(v) * kCells; }

}  // namespace icecomp
