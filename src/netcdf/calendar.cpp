#include "netcdf/calendar.h"

#include <cstdio>

namespace icecomp {

namespace {

// Days from 1970-01-01 to a civil date (Gregorian), for any year.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct civil_date {
  int64_t y;
  int m;
  int d;
};

civil_date civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

std::string format_iso(int64_t y, int m, int d, int64_t hh, int64_t mi, int64_t ss) {
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(hh), static_cast<long long>(mi), static_cast<long long>(ss));
  return text;
}

}  // namespace

int64_t days_since_1900(int64_t yy, int mm, int dd) {
  return days_from_civil(yy, mm, dd) - days_from_civil(1900, 1, 1);
}

std::string iso_midnight(int64_t yy, int mm, int dd) { return format_iso(yy, mm, dd, 0, 0, 0); }

std::string iso_utc(int64_t seconds) {
  const int64_t day = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t rest = seconds - day * 86400;
  const civil_date c = civil_from_days(day);
  return format_iso(c.y, c.m, c.d, rest / 3600, rest / 60 % 60, rest % 60);
}

}  // namespace icecomp
