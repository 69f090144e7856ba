/*
 * Turns dates and second counts into the day numbers and ISO 8601 texts of the file, leaving leap
 * years and month lengths to base/civil_days.h.
 */
#include "netcdf/calendar.h"

#include <cstdio>

#include "base/civil_days.h"

namespace icecomp {

namespace {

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

std::string iso_duration_of_months(int64_t months) {
  std::string text = "P";
  // 27 months give "P2Y3M" and 24 give "P2Y"; 0 would leave a bare "P".
  if (months >= 12) text += std::to_string(months / 12) + "Y";
  if (months % 12 != 0) text += std::to_string(months % 12) + "M";
  return text;
}

std::string iso_utc(int64_t seconds) {
  // Rounds down where plain division would round towards zero: -1 gives day -1 and rest 86399,
  // which is 1969-12-31T23:59:59Z.
  const int64_t day = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t rest = seconds - day * 86400;
  const civil_day c = civil_from_days(day);
  return format_iso(c.year, c.month, c.day, rest / 3600, rest / 60 % 60, rest % 60);
}

}  // namespace icecomp
