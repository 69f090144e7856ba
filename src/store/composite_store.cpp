/*
 * Owns one malloc block of cells for the run and takes it through allocate, initialise and
 * finalise, in that order. Before finalise, mea holds a sum and num its count; finalise turns the
 * sum into a mean in place, so it must run once, after the inputs are in. Both passes give the
 * pool one task per month, and as the month slices do not overlap, the tasks need no lock.
 */
#include "store/composite_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal_error.h"

namespace icecomp {

composite_store::~composite_store() { std::free(data_); }

void composite_store::allocate(int32_t yy_start, int32_t yy_end) {
  if (allocated_) fail("composite store", "Attempting to allocate already allocated variable 'pt'");
  int64_t years = int64_t{yy_end} - yy_start + 1;
  if (years < 0) years = 0;
  int64_t elements = 0;
  int64_t bytes = 0;
  if (__builtin_mul_overflow(years, kElementsPerYear, &elements) ||
      __builtin_mul_overflow(elements, int64_t{sizeof(cell_stat)}, &bytes)) {
    fail("composite store", "Integer overflow when calculating the amount of memory to allocate");
  }
  first_year_ = yy_start;
  years_ = static_cast<int32_t>(years);
  allocated_ = true;
  // An empty period counts as allocated with a null data_; the passes then have zero months to run
  // and never touch it.
  if (bytes == 0) return;
  errno = 0;
  void* p = std::malloc(static_cast<size_t>(bytes));
  if (p == nullptr) {
    int err = errno != 0 ? errno : ENOMEM;
    allocated_ = false;
    years_ = 0;
    throw fatal_error(kExitAlloc, std::strerror(err), "Allocation would exceed memory limit");
  }
  data_ = static_cast<cell_stat*>(p);
}

void composite_store::initialise(missing_code nodata, worker_pool& pool) {
  const cell_stat blank = empty_cell(nodata);
  pool.run(int64_t{years_} * kMonths, [&](int64_t month) {
    cell_stat* c = data_ + month * kCells;
    for (int k = 0; k < kCells; ++k) c[k] = blank;
  });
}

void composite_store::finalise(missing_code nodata, worker_pool& pool, const slice_visitor& finished) {
  const int16_t empty_mean = nodata.empty_mean();
  const int8_t low = nodata.low_byte();
  pool.run(int64_t{years_} * kMonths, [&](int64_t month) {
    cell_stat* slice = data_ + month * kCells;
    for (int k = 0; k < kCells; ++k) {
      cell_stat& c = slice[k];
      if (c.num == 0) {
        c.mea = empty_mean;
        c.min = c.max = c.src = low;
      } else if (c.num > 0) {
        const int mean = c.mea / c.num;
        const int rest = c.mea % c.num;
        c.mea = static_cast<int16_t>(mean);
        // A sum of 200 over 3 observations gives mean 66 and rest 2, and 4 >= 3 sets round_up. A
        // mean of 100 is never marked.
        c.round_up = static_cast<int8_t>(2 * rest >= c.num && mean < 100);
      }
    }
    if (finished) finished(month, slice);
  });
}

}  // namespace icecomp
