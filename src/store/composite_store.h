// The composite store `pt`: cell_stat by column 1..1440, row 1..180, month
// 1..12 and year yy_first..yy_first+years-1, column fastest. One allocation
// for the whole run; never copied.
#pragma once

#include <cstdint>
#include <functional>

#include "base/cell_stat.h"
#include "base/grid.h"
#include "base/missing_code.h"
#include "threads/worker_pool.h"

namespace icecomp {

class composite_store {
 public:
  composite_store() = default;
  composite_store(const composite_store&) = delete;
  composite_store& operator=(const composite_store&) = delete;
  ~composite_store();

  // Allocates the store for the years yy_start..yy_end (none when yy_end <
  // yy_start). Allocating twice, a size that overflows 64 bits, or a failed
  // allocation (status 1, the system's error text on the first line) ends
  // the run. The elements are left uninitialised; see `initialise`.
  void allocate(int32_t yy_start, int32_t yy_end);
  // Every element becomes an empty cell for this `nodata`. The month slices
  // are shared out among the pool's threads (which also makes the system
  // hand over the store's pages on several cores at once).
  void initialise(missing_code nodata, worker_pool& pool);
  // Empty cells get `nodata` (its low 8 bits in the 8-bit fields); the others
  // get their sum divided by their count, truncated toward zero, and
  // `round_up` set where rounding half up would give one more. Month
  // slices in parallel, as above. `finished(month, slice)`, when given, is
  // called on the same thread right after each slice is done, while its
  // cells are still in the cache (month counts from 0 at January of
  // first_year); calls for different months may run at the same time.
  using slice_visitor = std::function<void(int64_t month, const cell_stat* slice)>;
  void finalise(missing_code nodata, worker_pool& pool, const slice_visitor& finished = {});

  bool allocated() const { return allocated_; }
  int32_t years() const { return years_; }
  int32_t first_year() const { return first_year_; }
  bool has_year(int32_t yy) const { return yy >= first_year_ && yy - first_year_ < years_; }
  int64_t element_count() const { return int64_t{years_} * kElementsPerYear; }

  // The 1440 x 180 cells of month mm (1..12) of year yy, column fastest.
  cell_stat* slice(int mm, int32_t yy) {
    return data_ + (int64_t{yy - first_year_} * kMonths + (mm - 1)) * kCells;
  }
  const cell_stat* slice(int mm, int32_t yy) const {
    return data_ + (int64_t{yy - first_year_} * kMonths + (mm - 1)) * kCells;
  }
  // Element of column i (1..1440), row j (1..180), month mm, year yy.
  cell_stat& at(int i, int j, int mm, int32_t yy) { return slice(mm, yy)[(j - 1) * kCols + (i - 1)]; }
  const cell_stat& at(int i, int j, int mm, int32_t yy) const {
    return slice(mm, yy)[(j - 1) * kCols + (i - 1)];
  }
  cell_stat* data() { return data_; }

 private:
  cell_stat* data_ = nullptr;
  bool allocated_ = false;
  int32_t first_year_ = 0;
  int32_t years_ = 0;
};

}  // namespace icecomp
