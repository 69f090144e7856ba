// Counts of accepted cell observations by source code 0..200 and year
// 1850..2100, every year a composite period may hold: the statistics of the
// run log and the NetCDF file. 64-bit: a year of many full-grid records
// passes 2^31. The table (about 400 KB) lives on the heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace icecomp {

inline constexpr int kCounterCodes = 201;
inline constexpr int kCounterFirstYear = 1850;
inline constexpr int kCounterLastYear = 2100;
inline constexpr int kCounterYears = kCounterLastYear - kCounterFirstYear + 1;

class source_counts {
 public:
  static bool in_range(int code, int64_t year) {
    return code >= 0 && code < kCounterCodes && year >= kCounterFirstYear && year <= kCounterLastYear;
  }
  int64_t at(int code, int32_t year) const { return counts_[index(code, year)]; }
  // Adds `n` under (code, year); counts that the table has no place for are
  // dropped (a period never holds such a year).
  void add(int code, int32_t year, int64_t n = 1) {
    if (in_range(code, year)) counts_[index(code, year)] += n;
  }
  // Sum over the years first..last, the years outside the table counting 0.
  int64_t sum(int code, int64_t first, int64_t last) const {
    int64_t total = 0;
    if (code < 0 || code >= kCounterCodes) return total;
    for (int64_t y = std::max<int64_t>(first, kCounterFirstYear);
         y <= std::min<int64_t>(last, kCounterLastYear); ++y) {
      total += counts_[index(code, static_cast<int32_t>(y))];
    }
    return total;
  }

 private:
  static size_t index(int code, int32_t year) {
    return static_cast<size_t>(year - kCounterFirstYear) * kCounterCodes + static_cast<size_t>(code);
  }
  std::vector<int64_t> counts_ = std::vector<int64_t>(size_t{kCounterCodes} * kCounterYears, 0);
};

}  // namespace icecomp
