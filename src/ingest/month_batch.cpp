/*
 * Sorts record positions by slice pointer, cuts the sorted list into runs of equal slice and gives
 * each run to the pool as one task.
 */
#include "ingest/month_batch.h"

#include <algorithm>
#include <numeric>

namespace icecomp {

void month_batch::clear() {
  records_.clear();
  failures_.clear();
}

void month_batch::fold_by_month(worker_pool& pool, const std::function<void(size_t)>& fold) {
  const size_t n = records_.size();
  // Sized before the tasks start, so that they write separate elements and need no lock.
  failures_.assign(n, nullptr);
  if (n == 0) return;
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), size_t{0});
  // A stable sort keeps the file order within each month.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](size_t a, size_t b) { return records_[a].slice < records_[b].slice; });
  month_starts_.clear();
  for (size_t k = 0; k < n; ++k) {
    if (k == 0 || records_[order_[k]].slice != records_[order_[k - 1]].slice) month_starts_.push_back(k);
  }
  // The closing n gives the last month its end: slices A, B, A make order_ 0, 2, 1 and
  // month_starts_ 0, 2, 3.
  month_starts_.push_back(n);

  const auto fold_month = [&](int64_t m) {
    const size_t end = month_starts_[static_cast<size_t>(m) + 1];
    for (size_t k = month_starts_[static_cast<size_t>(m)]; k < end; ++k) {
      try {
        fold(order_[k]);
      } catch (...) {
        // Stored under the batch position, not the sorted k, to match failure(k).
        failures_[order_[k]] = std::current_exception();
        return;
      }
    }
  };
  const auto months = static_cast<int64_t>(month_starts_.size() - 1);
  if (months == 1) {
    fold_month(0);  // no thread to wake for one month
  } else {
    pool.run(months, fold_month);
  }
}

}  // namespace icecomp
