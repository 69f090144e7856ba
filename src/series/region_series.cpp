#include "series/region_series.h"

#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "series/series_cell_rule.h"

namespace icecomp {

region_accumulator::region_accumulator(const region_mask& mask, std::vector<period_month> months, int min_obs)
    : mask_(mask),
      months_(std::move(months)),
      min_obs_(min_obs),
      totals_(months_.size() * mask.regions.size()),
      added_(months_.size(), 0),
      region_area_km2_(mask.regions.size(), 0.0) {
  if (mask.empty()) return;  // no mask: nothing is ever added
  if (mask.cell_region.size() != static_cast<size_t>(kCells)) {
    fail("region mask " + mask.file,
         "The mask holds " + std::to_string(mask.cell_region.size()) + " cells instead of one per grid cell");
  }
  const std::array<double, kRows>& areas = row_cell_areas_km2();
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      const int16_t r = mask.cell_region[static_cast<size_t>(j) * kCols + static_cast<size_t>(i)];
      if (r != kNoRegion) region_area_km2_[static_cast<size_t>(r)] += areas[static_cast<size_t>(j)];
    }
  }
}

bool region_accumulator::add_if_in_period(int32_t yy, int32_t mm, const cell_stat* slice) {
  if (months_.empty() || mm < 1 || mm > kMonths) return false;
  const period_month& first = months_.front();
  const int64_t k = (int64_t{yy} - first.yy) * kMonths + (mm - first.mm);
  if (k < 0 || k >= static_cast<int64_t>(months_.size())) return false;
  add_month(static_cast<size_t>(k), slice);
  return true;
}

void region_accumulator::add_month(size_t k, const cell_stat* slice) {
  if (k >= months_.size()) {
    fail("regional series", "Month " + std::to_string(k) + " lies outside the period of " +
                                std::to_string(months_.size()) + " months");
  }
  const size_t n = mask_.regions.size();
  // Counts of one row, per region, with one slot more for the cells of no
  // region, so that the loop needs no branch on the mask.
  struct row_counts {
    int32_t observed = 0;
    int32_t extent = 0;
    int32_t cover = 0;
  };
  std::vector<row_counts> row(n + 1);
  region_totals* out = totals_.data() + k * n;
  for (size_t r = 0; r < n; ++r) out[r] = region_totals{};
  const std::array<double, kRows>& areas = row_cell_areas_km2();
  const int16_t* regions = mask_.cell_region.data();
  for (int j = 0; j < kRows; ++j) {
    const size_t base = static_cast<size_t>(j) * kCols;
    for (int i = 0; i < kCols; ++i) {
      const int16_t r = regions[base + static_cast<size_t>(i)];
      row_counts& c = row[r == kNoRegion ? n : static_cast<size_t>(r)];
      const cell_share s = share_of_cell(slice[base + static_cast<size_t>(i)], min_obs_);
      c.observed += s.counted;
      c.extent += s.extent;
      c.cover += s.cover;
    }
    const double area = areas[static_cast<size_t>(j)];
    for (size_t r = 0; r < n; ++r) {
      out[r].observed_cells += row[r].observed;
      out[r].observed_area_km2 += area * row[r].observed;
      out[r].extent_km2 += area * row[r].extent;
      out[r].area_km2 += area * row[r].cover / 100.0;
      row[r] = row_counts{};
    }
    row[n] = row_counts{};
  }
  added_[k] = 1;
}

}  // namespace icecomp
