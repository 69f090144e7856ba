// The composite period and its months, in calendar order.
#pragma once

#include <cstdint>
#include <vector>

#include "base/grid.h"

namespace icecomp {

// From month mm_start of yy_start to month mm_end of yy_end. A period whose
// start year lies after its end year holds no month, whatever its months.
struct composite_period {
  int32_t mm_start = 1;
  int32_t yy_start = 1901;
  int32_t mm_end = 12;
  int32_t yy_end = 2013;

  // Holds no year at all (the store then holds nothing either).
  bool inverted() const { return yy_start > yy_end; }
  bool has_year(int64_t yy) const { return yy >= yy_start && yy <= yy_end; }
};

// Calls `fn(yy, mm)` for every month from mm_start of yy_start to mm_end of
// yy_end: the months before mm_start in the first year are skipped, the
// months after mm_end in the last year are not reached. An empty or inverted
// period calls it never. Only months 1..12 are ever passed.
template <class Fn>
void for_each_month(const composite_period& p, Fn&& fn) {
  // 64-bit counter: a period ending in the largest 32-bit year still ends.
  for (int64_t yy = p.yy_start; yy <= p.yy_end; ++yy) {
    for (int32_t mm = 1; mm <= kMonths; ++mm) {
      if (yy == p.yy_start && mm < p.mm_start) continue;
      if (yy == p.yy_end && mm > p.mm_end) break;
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
inline std::vector<period_month> months_of_period(const composite_period& p) {
  std::vector<period_month> months;
  for_each_month(p, [&](int32_t yy, int32_t mm) { months.push_back({yy, mm}); });
  return months;
}

}  // namespace icecomp
