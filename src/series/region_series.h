// The extent and area series by region: the same sums as the whole-grid
// series, taken separately over the cells of each region of a mask. The
// whole grid's own figures are the series' (series_accumulator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cell_stat.h"
#include "base/month_period.h"
#include "base/region_mask.h"

namespace icecomp {

struct region_totals {
  double extent_km2 = 0;
  double area_km2 = 0;
  double observed_area_km2 = 0;
  int64_t observed_cells = 0;
};

class region_accumulator {
 public:
  // `mask` must outlive the accumulator; `months` as for the series.
  region_accumulator(const region_mask& mask, std::vector<period_month> months, int min_obs);

  const region_mask& mask() const { return mask_; }
  const std::vector<period_month>& months() const { return months_; }
  size_t region_count() const { return mask_.regions.size(); }

  // Sums the finished slice of period month k by region; threads may add
  // different months at once.
  void add_month(size_t k, const cell_stat* slice);
  bool add_if_in_period(int32_t yy, int32_t mm, const cell_stat* slice);

  const region_totals& totals(size_t k, size_t region) const { return totals_[k * region_count() + region]; }
  bool added(size_t k) const { return added_[k] != 0; }
  // The area of each region's cells, km².
  double region_area_km2(size_t region) const { return region_area_km2_[region]; }

 private:
  const region_mask& mask_;
  std::vector<period_month> months_;
  int min_obs_;
  std::vector<region_totals> totals_;
  std::vector<uint8_t> added_;
  std::vector<double> region_area_km2_;
  // The mask as runs of cells of one region along a row, so that each run
  // is summed in one tight loop; the cells of no region are in none.
  struct cell_run {
    int32_t row;         // 0-based
    int32_t begin, end;  // cell indices within the slice
    int32_t region;
  };
  std::vector<cell_run> runs_;
};

}  // namespace icecomp
