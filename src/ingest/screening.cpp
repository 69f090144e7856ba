#include "ingest/screening.h"

#include <cstddef>

namespace icecomp {

screening_lookup screening_table(missing_code nodata) {
  screening_lookup table{};
  for (int raw = 0; raw < 256; ++raw) {
    const int b = static_cast<int8_t>(static_cast<uint8_t>(raw));
    int16_t v = kNoObservation;
    if (b >= 0 && b <= 100) {
      v = static_cast<int16_t>(b);
    } else if (b >= 101 && b <= 110) {
      v = 101;  // the special values all count as 101
    }
    // A value that reads as the missing-value code is no observation either,
    // so a nodata of 0..101 also removes that concentration.
    if (v != kNoObservation && nodata.drops(v)) v = kNoObservation;
    table[static_cast<size_t>(raw)] = v;
  }
  return table;
}

}  // namespace icecomp
