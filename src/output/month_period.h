// The months of the composite period, in calendar order.
#pragma once

#include <cstdint>
#include <vector>

#include "state/data_def.h"

namespace icecomp {

// Calls `fn(yy, mm)` for every month from mm_start of yy_start to mm_end of
// yy_end: the months before mm_start in the first year are skipped, the
// months after mm_end in the last year are not reached. An empty or inverted
// period calls it never. Only months 1..12 are ever passed.
template <class Fn>
void for_each_month(const data_def& s, Fn&& fn) {
  // 64-bit counter: a period ending in the largest 32-bit year still ends.
  for (int64_t yy = s.yy_start; yy <= s.yy_end; ++yy) {
    for (int32_t mm = 1; mm <= kMonths; ++mm) {
      if (yy == s.yy_start && mm < s.mm_start) continue;
      if (yy == s.yy_end && mm > s.mm_end) break;
      fn(static_cast<int32_t>(yy), mm);
    }
  }
}

struct period_month {
  int32_t yy;
  int32_t mm;
};

// The months of for_each_month as a list, for writers that hand them out
// by position.
inline std::vector<period_month> months_of_period(const data_def& s) {
  std::vector<period_month> months;
  for_each_month(s, [&](int32_t yy, int32_t mm) { months.push_back({yy, mm}); });
  return months;
}

}  // namespace icecomp
