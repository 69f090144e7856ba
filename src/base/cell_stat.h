// One cell of one month of the composite store: 8 bytes.
#pragma once

#include <cstdint>

#include "base/missing_code.h"

namespace icecomp {

// Until the finalisation `mea` is the running sum of accepted values; after
// it the truncated mean, or `nodata` in an empty cell (`num` == 0).
struct cell_stat {
  int16_t mea;
  int16_t num;
  int8_t min;
  int8_t max;
  int8_t src;
  int8_t unused;  // pads the element to 8 bytes; always 0
};
static_assert(sizeof(cell_stat) == 8);

// The state of a cell that has no observation yet.
inline cell_stat empty_cell(missing_code nodata) { return cell_stat{0, 0, 110, 0, nodata.low_byte(), 0}; }

}  // namespace icecomp
