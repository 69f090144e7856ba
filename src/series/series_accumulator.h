// Sums the extent and area series month by month. Built to run inside a
// pass that already visits every month slice of the finished store: the
// finalisation hands each slice over right after finishing it, while it is
// still in the cache, so the series costs little more than the arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cell_stat.h"
#include "base/min_obs.h"
#include "base/month_period.h"
#include "series/month_totals.h"

namespace icecomp {

class series_accumulator {
 public:
  // `months`: the months of the period, in calendar order (months_of_period).
  // A cell-month with fewer than `min_obs` observations counts as empty
  // (counted_cell); `min_obs` is the checked option (below 1 is a fault of
  // the caller and ends the run).
  explicit series_accumulator(std::vector<period_month> months, int min_obs = kDefaultMinObs);

  size_t size() const { return months_.size(); }
  const std::vector<period_month>& months() const { return months_; }
  int min_obs() const { return min_obs_; }

  // Position of month mm of year yy in the period, or -1 outside it.
  int64_t index_of(int32_t yy, int32_t mm) const;

  // Sums the finished slice of period month k (1440 x 180 cells, column
  // fastest). May run on several threads at once for different k; each k
  // is to be given once (a second call replaces the first). Every month's
  // sums run in one fixed order, so no result depends on the thread count.
  void add_month(size_t k, const cell_stat* slice);

  // add_month for the slice of month mm of year yy when that month lies in
  // the period; tells whether it did. For a pass over every month of the
  // store, whose whole years may reach past the period at either end.
  bool add_if_in_period(int32_t yy, int32_t mm, const cell_stat* slice);

  const month_totals& totals(size_t k) const { return totals_[k]; }
  // Every month of the period has been added.
  bool complete() const;

 private:
  std::vector<period_month> months_;
  int min_obs_;
  std::vector<month_totals> totals_;
};

}  // namespace icecomp
