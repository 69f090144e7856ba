// Day numbers of the proleptic Gregorian calendar: days since 1 January
// 1970, exact for every date (the arithmetic runs on 400-year eras).
#pragma once

#include <cstdint>

namespace icecomp {

struct civil_day {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

int64_t days_from_civil(int64_t year, int month, int day);
civil_day civil_from_days(int64_t days);

}  // namespace icecomp
