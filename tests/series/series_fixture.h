// Small finished stores for the series tests.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "base/cell_stat.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp::testing {

inline constexpr int16_t kNodata = 122;

// A store of the years first..last with every cell empty, ready for
// observations.
inline std::unique_ptr<composite_store> empty_store(int32_t first, int32_t last, worker_pool& pool) {
  auto store = std::make_unique<composite_store>();
  store->allocate(first, last);
  store->initialise(missing_code(kNodata), pool);
  return store;
}

// Puts `num` observations of `value` percent from `code` into a cell, as
// the folding leaves it before the finalisation.
inline void observe(composite_store& store, int i, int j, int mm, int32_t yy, int value, int num, int code) {
  store.at(i, j, mm, yy) =
      cell_stat{static_cast<int16_t>(value * num), static_cast<int16_t>(num), static_cast<int8_t>(value),
                static_cast<int8_t>(value),        static_cast<int8_t>(code), 0};
}

// Fills every month of the store with a random composite: about a third of
// the cells empty, values 0..101, counts 1..5, a handful of codes.
inline void fill_random(composite_store& store, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, 101), count(0, 5), pick(0, 5);
  constexpr int kCodes[] = {40, 50, 5, 10, 7, -56};
  for (int32_t y = 0; y < store.years(); ++y) {
    for (int mm = 1; mm <= 12; ++mm) {
      for (int j = 1; j <= 180; ++j) {
        for (int i = 1; i <= 1440; ++i) {
          const int n = count(random);
          if (n < 2) continue;
          observe(store, i, j, mm, store.first_year() + y, value(random), n - 1, kCodes[pick(random)]);
        }
      }
    }
  }
}

}  // namespace icecomp::testing
