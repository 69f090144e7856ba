// Concentration screening: a raw signed byte becomes an accepted value
// 0..101, or no observation. 0..100 stay, 101..110 become 101, every other
// byte (negative or 111..127) is no observation, and so is a screened value
// equal to nodata. A cell without an observation never becomes one, whatever
// nodata holds.
#pragma once

#include <array>
#include <cstdint>

#include "base/missing_code.h"

namespace icecomp {

inline constexpr int16_t kNoObservation = -1;

// The screened value of every raw byte, indexed by the byte read as unsigned
// (0..255): the accepted value 0..101, or kNoObservation.
using screening_lookup = std::array<int16_t, 256>;

// Builds the table for this nodata.
screening_lookup screening_table(missing_code nodata);

}  // namespace icecomp
