/*
 * Cuts a region mask once into runs of equal cells along each row, then sums finished month slices
 * run by run into totals laid out month by month and, within a month, region by region. After
 * construction the runs are only read, and adding month k writes just that month's block of totals
 * and its flag, which is why different months can be added from different threads at once.
 */
#include "series/region_series.h"

#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "base/min_obs.h"
#include "series/series_cell_rule.h"

namespace icecomp {

region_accumulator::region_accumulator(const region_mask& mask, std::vector<period_month> months, int min_obs)
    : mask_(mask),
      months_(std::move(months)),
      min_obs_(min_obs),
      totals_(months_.size() * mask.regions.size()),
      added_(months_.size(), 0),
      region_area_km2_(mask.regions.size(), 0.0) {
  assert_checked_min_obs(min_obs, "regional series");
  if (mask.empty()) return;  // no mask: nothing is ever added
  if (mask.cell_region.size() != static_cast<size_t>(kCells)) {
    fail("region mask " + mask.file,
         "The mask holds " + std::to_string(mask.cell_region.size()) + " cells instead of one per grid cell");
  }
  const std::array<double, kRows>& areas = row_cell_areas_km2();
  for (int j = 0; j < kRows; ++j) {
    const int32_t base = j * kCols;
    for (int i = 0; i < kCols;) {
      const int16_t r = mask.cell_region[static_cast<size_t>(base + i)];
      int end = i + 1;
      while (end < kCols && mask.cell_region[static_cast<size_t>(base + end)] == r) ++end;
      if (r != kNoRegion) {
        // The value for no region has been let through above; another index outside the list would
        // write beyond the per-region tables, so it ends the run here.
        if (r < 0 || static_cast<size_t>(r) >= mask.regions.size()) {
          fail("region mask " + mask.file,
               "A cell names region " + std::to_string(r) + " of " + std::to_string(mask.regions.size()));
        }
        region_area_km2_[static_cast<size_t>(r)] += areas[static_cast<size_t>(j)] * (end - i);
        // The end is exclusive and a run stays within its row, since the cell area changes from
        // row to row. Cells 3 to 5 of row 1 give begin kCols + 3 and end kCols + 6.
        runs_.push_back({j, base + i, base + end, r});
      }
      i = end;
    }
  }
}

namespace {

struct run_sums {
  int32_t observed = 0;
  int32_t extent = 0;
  int32_t cover = 0;
};

// One run of cells, with no branch on the data, in a form the compiler
// turns into vector code.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
run_sums
sum_run(const cell_stat* cells, int32_t count, int min_obs) {
  run_sums s;
  for (int32_t i = 0; i < count; ++i) {
    const cell_share c = share_of_cell(cells[i], min_obs);
    s.observed += c.counted;
    s.extent += c.extent;
    s.cover += c.cover;
  }
  return s;
}

}  // namespace

bool region_accumulator::add_if_in_period(int32_t yy, int32_t mm, const cell_stat* slice) {
  if (months_.empty() || mm < 1 || mm > kMonths) return false;
  const period_month& first = months_.front();
  // The index is counted from the first month, which holds only for consecutive calendar months:
  // with a period from 1990-11, 1991-02 gives 1 * 12 + (2 - 11) = 3.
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
  region_totals* out = totals_.data() + k * n;
  // Cleared first, so that adding the same month again replaces its sums instead of doubling them.
  for (size_t r = 0; r < n; ++r) out[r] = region_totals{};
  const std::array<double, kRows>& areas = row_cell_areas_km2();
  // Each region's counts of one row, added to its totals at the row's end,
  // rows in order.
  std::vector<run_sums> row(n);
  std::vector<int32_t> touched;
  for (size_t at = 0; at < runs_.size();) {
    const int32_t j = runs_[at].row;
    for (; at < runs_.size() && runs_[at].row == j; ++at) {
      const cell_run& run = runs_[at];
      const run_sums s = sum_run(slice + run.begin, run.end - run.begin, min_obs_);
      run_sums& c = row[static_cast<size_t>(run.region)];
      // A region can have several runs in one row. If its first run counts nothing, the next one
      // lists it again; that does no harm, because its row counts are zeroed after the first
      // listing is added, and the second adds zeros.
      if (c.observed == 0 && c.extent == 0 && c.cover == 0) touched.push_back(run.region);
      c.observed += s.observed;
      c.extent += s.extent;
      c.cover += s.cover;
    }
    const double area = areas[static_cast<size_t>(j)];
    const auto add = [area](region_totals& t, const run_sums& c) {
      t.observed_cells += c.observed;
      t.observed_area_km2 += area * c.observed;
      t.extent_km2 += area * c.extent;
      // The cover is a sum of percentages, hence the division: a sum of 150 over a row's cells
      // adds one and a half cell areas.
      t.area_km2 += area * c.cover / 100.0;
    };
    for (const int32_t r : touched) {
      add(out[r], row[static_cast<size_t>(r)]);
      row[static_cast<size_t>(r)] = run_sums{};
    }
    touched.clear();
  }
  added_[k] = 1;
}

}  // namespace icecomp
