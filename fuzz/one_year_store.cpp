/*
 * Resets month slices and keeps copies of them, so that a target can compare the store with its
 * state before the input.
 */
#include "one_year_store.h"

#include <algorithm>

#include "base/grid.h"

namespace icecomp::fuzz {

one_year_store::one_year_store(seeder seed) : seed_(std::move(seed)) {
  store_.allocate(kStoreYear, kStoreYear);
}

void one_year_store::prepare(uint16_t months, missing_code nodata) {
  for (int mm = 1; mm <= kMonths; ++mm) {
    const size_t m = static_cast<size_t>(mm - 1);
    if ((months & (1u << m)) == 0) continue;
    cell_stat* slice = store_.slice(mm, kStoreYear);
    std::fill(slice, slice + kCells, empty_cell(nodata));
    if (seed_) seed_(slice);
    // Copied after seeding, so seeded cells do not look like changes.
    copies_[m].assign(slice, slice + kCells);
  }
}

}  // namespace icecomp::fuzz
