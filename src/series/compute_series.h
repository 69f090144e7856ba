// The series of a finished store in a pass of its own, for tools and tests
// that have no finalisation pass to ride on.
#pragma once

#include <vector>

#include "base/month_period.h"
#include "series/series_accumulator.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp {

// Sums every month of `months` (calendar order) from the finished `store`,
// the months shared out among the pool's threads. A month whose year the
// store does not hold ends the run.
series_accumulator compute_series(const composite_store& store, const std::vector<period_month>& months,
                                  int min_obs, worker_pool& pool);

}  // namespace icecomp
