// Bytes that charts use for a cell without an observation, besides a
// service's own code: -1, the codes 120..127, and a stray negative byte.
#pragma once

#include <cstdint>

namespace icecomp_example {

// One of the bytes, chosen by `pick` (any number); half the time the
// service's own `usual` code.
inline uint8_t no_observation_byte(uint8_t usual, uint64_t pick) {
  static constexpr uint8_t others[8] = {255, 122, 120, 121, 123, 125, 127, 200};
  const unsigned k = static_cast<unsigned>(pick & 15);
  return k < 8 ? usual : others[k - 8];
}

}  // namespace icecomp_example
