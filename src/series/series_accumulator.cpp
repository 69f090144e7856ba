#include "series/series_accumulator.h"

#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/grid.h"
#include "base/grid_geometry.h"
#include "series/series_cell_rule.h"

namespace icecomp {

namespace {

// Interleaved tables of the per-key counts; kCols is a multiple.
constexpr size_t kLanes = 4;
static_assert(kCols % kLanes == 0);
// Key of a counted cell: 2 × its code's slot, plus 1 in the extent; one
// more key for the cells that do not count.
constexpr size_t kUncountedKey = 2 * kCodeSlots;
constexpr size_t kKeySlots = kUncountedKey + 8;  // padded to whole vectors

// One row's counts and cover, and the key of every cell.
struct row_scan {
  int32_t observed = 0;
  int32_t extent_cells = 0;
  int32_t cover_sum = 0;  // Σ concentration of the extent cells, percent
};

// Reads the cells with no branch on the data, so scattered empty cells
// cost nothing, and in a form the compiler turns into vector code; on x86
// a second copy for AVX2 is chosen at load time where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
row_scan
scan_row(const cell_stat* row, int min_obs, uint16_t* keys) {
  row_scan r;
  for (int i = 0; i < kCols; ++i) {
    const cell_share s = share_of_cell(row[i], min_obs);
    r.observed += s.counted;
    r.extent_cells += s.extent;
    r.cover_sum += s.cover;
    const int32_t key = static_cast<int32_t>(2 * code_slot(row[i].src)) + s.extent;
    keys[i] = static_cast<uint16_t>(s.counted ? key : static_cast<int32_t>(kUncountedKey));
  }
  return r;
}

}  // namespace

series_accumulator::series_accumulator(std::vector<period_month> months, int min_obs)
    : months_(std::move(months)), min_obs_(min_obs), totals_(months_.size()) {
  assert_checked_min_obs(min_obs, "series");
}

int64_t series_accumulator::index_of(int32_t yy, int32_t mm) const {
  if (months_.empty() || mm < 1 || mm > kMonths) return -1;
  const period_month& first = months_.front();
  const int64_t k = (int64_t{yy} - first.yy) * kMonths + (mm - first.mm);
  return k >= 0 && k < static_cast<int64_t>(months_.size()) ? k : -1;
}

bool series_accumulator::add_if_in_period(int32_t yy, int32_t mm, const cell_stat* slice) {
  const int64_t k = index_of(yy, mm);
  if (k < 0) return false;
  add_month(static_cast<size_t>(k), slice);
  return true;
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
  // Each row in two steps. The first finds the row's counts and cover, and
  // per cell a key of its code and whether it is in the extent. The second
  // counts the keys, the cells taking turns among four tables so that
  // neighbours of one code do not wait on each other's increment; then the
  // row's counts by code are weighted by its cell area. A row has at most
  // 1440 of any key, so 16-bit counts hold.
  std::array<uint16_t, kCols> keys;
  alignas(64) std::array<std::array<uint16_t, kKeySlots>, kLanes> by_key{};
  alignas(64) std::array<uint16_t, kKeySlots> key_counts;
  for (int j = 0; j < kRows; ++j) {
    const cell_stat* row = slice + static_cast<size_t>(j) * kCols;
    const row_scan r = scan_row(row, min_obs, keys.data());
    for (size_t i = 0; i < kCols; i += kLanes) {
      for (size_t lane = 0; lane < kLanes; ++lane) ++by_key[lane][keys[i + lane]];
    }
    for (size_t key = 0; key < kKeySlots; ++key) {
      uint16_t n = 0;
      for (auto& lane : by_key) n = static_cast<uint16_t>(n + lane[key]);
      key_counts[key] = n;
    }
    for (auto& lane : by_key) lane.fill(0);

    const double area = areas[static_cast<size_t>(j)];
    for (size_t slot = 0; slot < kCodeSlots; ++slot) {
      const uint16_t outside = key_counts[2 * slot];
      const uint16_t inside = key_counts[2 * slot + 1];
      if ((outside | inside) == 0) continue;
      t.code_seen[slot] = true;
      t.extent_by_code_km2[slot] += area * inside;
    }
    t.observed_cells += r.observed;
    t.observed_area_km2 += area * r.observed;
    t.extent_km2 += area * r.extent_cells;
    t.area_km2 += area * r.cover_sum / 100.0;
  }
  t.added = true;
  totals_[k] = t;
}

}  // namespace icecomp
