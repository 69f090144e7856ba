// The missing-value code `nodata` (-9) and what it means in each place: the
// 16-bit mean of an empty cell holds it whole, the 8-bit fields (min, max,
// source) hold its low 8 bits, and an observation whose screened value
// equals it is dropped.
#pragma once

#include <cstdint>

namespace icecomp {

// The code when the run is given none (-9).
inline constexpr int16_t kDefaultNodata = 122;

class missing_code {
 public:
  constexpr explicit missing_code(int16_t nodata = kDefaultNodata) : nodata_(nodata) {}

  // The code as given.
  constexpr int16_t value() const { return nodata_; }
  // Its low 8 bits read as signed: what an 8-bit field of an empty cell
  // holds (122 stays 122, 200 reads -56).
  constexpr int8_t low_byte() const { return static_cast<int8_t>(nodata_); }
  // The mean of an empty cell after the finalisation.
  constexpr int16_t empty_mean() const { return nodata_; }
  // Whether a screened value (0..101) is taken as no observation because it
  // reads as the missing-value code.
  constexpr bool drops(int screened) const { return screened == nodata_; }

 private:
  int16_t nodata_;
};

}  // namespace icecomp
