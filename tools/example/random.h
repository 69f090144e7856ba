// Deterministic pseudo-random numbers: the same seed gives the same bytes on
// every platform and library, so nothing here uses the standard
// distributions.
#pragma once

#include <cstdint>

namespace icecomp_example {

// The splitmix64 finaliser: a strong 64-bit mix.
constexpr uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A hash of a seed and up to three keys: the value of a random quantity that
// belongs to those keys (a year, a day, a chart series), whatever else is
// generated before or after it.
constexpr uint64_t hash_keys(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  uint64_t h = mix64(seed ^ 0x9e3779b97f4a7c15ULL);
  h = mix64(h ^ a);
  h = mix64((h + 0x632be59bd9b4e019ULL) ^ b);
  return mix64((h + 0x85157af5ULL) ^ c);
}

// Maps a hash onto lo..hi, both included.
constexpr int hashed_range(uint64_t h, int lo, int hi) {
  const uint64_t span = static_cast<uint64_t>(hi - lo + 1);
  return lo + static_cast<int>(((h >> 32) * span) >> 32);
}

// A stream of random numbers (splitmix64).
class random_stream {
 public:
  explicit random_stream(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    return mix64(state_);
  }
  // lo..hi, both included.
  int uniform(int lo, int hi) { return hashed_range(next(), lo, hi); }
  // True with a probability of `per_mille` / 1000.
  bool chance(int per_mille) { return uniform(0, 999) < per_mille; }

 private:
  uint64_t state_;
};

}  // namespace icecomp_example
