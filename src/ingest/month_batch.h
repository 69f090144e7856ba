// The records of one stretch of an input file that are taken, in file
// order, and their folds shared out by month. A record changes only the
// month slice of its date, and slices are disjoint, so different months
// fold at the same time on the worker pool, while the records of one month
// fold one after the other in file order, which is what decides their
// sums' limits, the first source of a cell and which archive record fills
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "base/cell_stat.h"
#include "ingest/record_date.h"
#include "threads/worker_pool.h"

namespace icecomp {

// The readers read their files in stretches of about this many bytes, each
// folded as one batch: enough months for every thread of the pool, and
// twice this (with the read ahead) per file in memory.
inline constexpr size_t kIngestStretchBytes = size_t{8} << 20;

struct taken_record {
  int64_t record = 0;                    // 1-based position in the file
  const unsigned char* bytes = nullptr;  // the whole record
  record_date date;
  cell_stat* slice = nullptr;  // the store's slice of the record's month
};

class month_batch {
 public:
  void clear();
  void add(const taken_record& r) { records_.push_back(r); }
  size_t size() const { return records_.size(); }
  const taken_record& operator[](size_t k) const { return records_[k]; }

  // Runs fold(k) for every record k of the batch: the records of one month
  // in order on one thread, months at the same time on the pool's threads.
  // When fold(k) throws, the later records of that month are skipped and
  // the exception is kept as failure(k); the other months go on.
  void fold_by_month(worker_pool& pool, const std::function<void(size_t)>& fold);
  // The exception fold(k) threw, or none.
  std::exception_ptr failure(size_t k) const { return failures_.empty() ? nullptr : failures_[k]; }

 private:
  std::vector<taken_record> records_;
  std::vector<size_t> order_;         // positions by month, in file order within one
  std::vector<size_t> month_starts_;  // where each month's positions begin in order_
  std::vector<std::exception_ptr> failures_;
};

}  // namespace icecomp
