/*
 * Sums a finished store into one new accumulator, the months shared out among the pool's threads,
 * and returns it.
 */
#include "series/compute_series.h"

#include <string>

#include "base/fatal_error.h"

namespace icecomp {

series_accumulator compute_series(const composite_store& store, const std::vector<period_month>& months,
                                  int min_obs, worker_pool& pool) {
  series_accumulator series(months, min_obs);
  // The whole period is checked on the calling thread before any work is shared out, so a year
  // outside the store fails before a slice is read.
  for (const period_month& m : months) {
    if (!store.allocated() || !store.has_year(m.yy)) {
      fail("series",
           "Year " + std::to_string(m.yy) +
               " of the period lies outside the composite store; build the store for the period first");
    }
  }
  pool.run(static_cast<int64_t>(months.size()), [&](int64_t k) {
    const period_month& m = months[static_cast<size_t>(k)];
    series.add_month(static_cast<size_t>(k), store.slice(m.mm, m.yy));
  });
  return series;
}

}  // namespace icecomp
