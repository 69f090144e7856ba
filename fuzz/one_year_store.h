// The composite store of one year for the ingestion targets. A year takes
// 25 MB, too much to set up per input, so it is allocated once per process
// and only the month slices an input may touch are reset before it runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/cell_stat.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "store/composite_store.h"

namespace icecomp::fuzz {

inline constexpr int32_t kStoreYear = 1950;
// The period of the store: the whole of kStoreYear.
inline composite_period whole_years() { return {1, kStoreYear, 12, kStoreYear}; }

class one_year_store {
 public:
  // Puts cells into a freshly emptied slice before an input runs (cells
  // that already hold observations, say).
  using seeder = std::function<void(cell_stat* slice)>;

  // Allocates the store for kStoreYear alone.
  explicit one_year_store(seeder seed);

  // Resets the slices of the months in `months` (bit m - 1 for month m):
  // every cell empty for `nodata`, then the seeded cells; keeps a copy of
  // each for `before`. Slices of other months are left as they are, so an
  // input must touch no month it did not name.
  void prepare(uint16_t months, missing_code nodata);
  // The slice of month mm as `prepare` left it.
  const cell_stat* before(int mm) const { return copies_[static_cast<size_t>(mm - 1)].data(); }
  composite_store& store() { return store_; }

 private:
  composite_store store_;
  seeder seed_;
  std::array<std::vector<cell_stat>, 12> copies_;
};

}  // namespace icecomp::fuzz
