// A cell_stat seen as one 64-bit word, so that the hot loops can load,
// select, add and store whole cells in registers, without branches and
// without narrow stores followed by a wide load.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cell_stat.h"

namespace icecomp {

inline uint64_t as_word(const cell_stat& c) {
  uint64_t w;
  std::memcpy(&w, &c, sizeof w);
  return w;
}

inline void store_word(cell_stat& c, uint64_t w) { std::memcpy(&c, &w, sizeof w); }

// Bit positions of the 8-bit fields within the word.
static_assert(std::endian::native == std::endian::little, "cell words assume a little-endian machine");
inline constexpr int kMinShift = 8 * offsetof(cell_stat, min);
inline constexpr int kMaxShift = 8 * offsetof(cell_stat, max);
inline constexpr int kSrcShift = 8 * offsetof(cell_stat, src);
static_assert(offsetof(cell_stat, mea) == 0 && offsetof(cell_stat, num) == 2);

constexpr int word_mea(uint64_t w) { return static_cast<int16_t>(w); }
constexpr int word_num(uint64_t w) { return static_cast<int16_t>(w >> 16); }
constexpr int word_byte(uint64_t w, int shift) { return static_cast<int8_t>(w >> shift); }
constexpr uint64_t byte_at(int value, int shift) { return uint64_t{static_cast<uint8_t>(value)} << shift; }

}  // namespace icecomp
