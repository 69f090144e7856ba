// Source translation of the blended archive: the code that a cell carries
// into the store follows from its raw source byte alone.
#pragma once

#include <array>
#include <cstdint>

#include "base/missing_code.h"

namespace icecomp {

// Marks a raw source byte whose cells are never taken.
inline constexpr int16_t kNotTaken = INT16_MIN;

// Indexed by the raw source byte (0..255): the cell's source code (signed
// 8-bit), or kNotTaken. The archive byte of each service (the source table)
// becomes that service's code; 40 (Varsk) only when `take_varsk`, and is
// excluded otherwise; 60, 70 and 80 are always excluded; any other byte is
// its own code, read signed. A code that equals nodata is not taken either.
std::array<int16_t, 256> archive_code_table(missing_code nodata, bool take_varsk);

}  // namespace icecomp
