#include "series/series_accumulator.h"

#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/grid.h"
#include "series/cell_area.h"

namespace icecomp {

series_accumulator::series_accumulator(std::vector<period_month> months, int min_obs)
    : months_(std::move(months)), min_obs_(min_obs), totals_(months_.size()) {
  if (min_obs < 1) {
    fail("option --min-obs", "Minimum number of observations " + std::to_string(min_obs) +
                                 " lies below 1; give a count of 1 or more");
  }
}

int64_t series_accumulator::index_of(int32_t yy, int32_t mm) const {
  if (months_.empty() || mm < 1 || mm > kMonths) return -1;
  const period_month& first = months_.front();
  const int64_t k = (int64_t{yy} - first.yy) * kMonths + (mm - first.mm);
  return k >= 0 && k < static_cast<int64_t>(months_.size()) ? k : -1;
}

bool series_accumulator::complete() const {
  for (const month_totals& t : totals_) {
    if (!t.added) return false;
  }
  return true;
}

void series_accumulator::add_month(size_t k, const cell_stat* slice) {
  if (k >= totals_.size()) {
    fail("series", "Month " + std::to_string(k) + " lies outside the period of " +
                       std::to_string(totals_.size()) + " months");
  }
  const std::array<double, kRows>& areas = row_cell_areas_km2();
  const int min_obs = min_obs_;

  month_totals t;
  // Extent cells of the current row by code, and the codes it touched, so
  // that only those are weighted and cleared after the row.
  std::array<int32_t, kCodeSlots> row_extent_by_code{};
  std::array<uint16_t, kCodeSlots> touched{};
  for (int j = 0; j < kRows; ++j) {
    const cell_stat* row = slice + static_cast<size_t>(j) * kCols;
    int32_t observed = 0;
    int32_t extent_cells = 0;
    int32_t cover_sum = 0;  // Σ concentration of the extent cells, percent
    size_t touched_count = 0;
    for (int i = 0; i < kCols; ++i) {
      const cell_stat& c = row[i];
      if (c.num < min_obs) continue;
      ++observed;
      const size_t slot = code_slot(c.src);
      t.code_seen[slot] = true;
      if (c.mea < kExtentThresholdPercent) continue;
      ++extent_cells;
      cover_sum += c.mea > kFullCoverPercent ? kFullCoverPercent : c.mea;
      if (row_extent_by_code[slot]++ == 0) touched[touched_count++] = static_cast<uint16_t>(slot);
    }
    const double area = areas[static_cast<size_t>(j)];
    t.observed_cells += observed;
    t.observed_area_km2 += area * observed;
    t.extent_km2 += area * extent_cells;
    t.area_km2 += area * cover_sum / 100.0;
    for (size_t n = 0; n < touched_count; ++n) {
      const size_t slot = touched[n];
      t.extent_by_code_km2[slot] += area * row_extent_by_code[slot];
      row_extent_by_code[slot] = 0;
    }
  }
  t.added = true;
  totals_[k] = t;
}

}  // namespace icecomp
