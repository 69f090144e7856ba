// The noisy workload (--noisy): every concentration scattered by up to 5
// percent either way and 3 % of the sea cells charted as land, as real
// charts of patchy ice look to a compressor. Drawn from a hash of the cell
// and the day, so that the ordinary numbers of a chart stay as they are.
#pragma once

#include <algorithm>
#include <cstdint>

#include "random.h"

namespace icecomp_example {

struct noisy_cell {
  bool land = false;
  int shift = 0;  // -5..5 percent

  int applied(int value) const { return std::clamp(value + shift, 0, 100); }
};

// `source` tells the charts of different series (and the archive) apart.
inline noisy_cell draw_noisy_cell(uint64_t seed, uint64_t source, int64_t day, int col, int row) {
  const uint64_t h = hash_keys(seed ^ 0x6e6f697379ULL, source, static_cast<uint64_t>(day),
                               static_cast<uint64_t>(col) << 16 | static_cast<uint64_t>(row));
  return {(h & 0xffff) < 1966, static_cast<int>((h >> 16) % 11) - 5};  // 1966 / 65536 = 3 %
}

}  // namespace icecomp_example
