#include "import/chart_date.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/civil_days.h"

namespace icecomp::import {

namespace {

bool leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int32_t y, int32_t m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

int32_t digits_value(std::string_view text) {
  int32_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The runs of digits in `text`, each whole.
std::vector<std::string_view> digit_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  size_t k = 0;
  while (k < text.size()) {
    if (!is_digit(text[k])) {
      ++k;
      continue;
    }
    const size_t begin = k;
    while (k < text.size() && is_digit(text[k])) ++k;
    runs.push_back(text.substr(begin, k - begin));
  }
  return runs;
}

}  // namespace

bool is_valid_date(const civil_date& d) {
  return d.year >= 1000 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= days_in_month(d.year, d.month);
}

std::optional<civil_date> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!is_digit(text[k])) return std::nullopt;
  const civil_date d{digits_value(text.substr(0, 4)), digits_value(text.substr(5, 2)),
                     digits_value(text.substr(8, 2))};
  if (!is_valid_date(d)) return std::nullopt;
  return d;
}

std::string iso_text(const civil_date& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::optional<civil_date> date_in_file_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto runs = digit_runs(name);
  for (std::string_view run : runs) {
    if (run.size() != 8) continue;
    const civil_date d{digits_value(run.substr(0, 4)), digits_value(run.substr(4, 2)),
                       digits_value(run.substr(6, 2))};
    if (is_valid_date(d)) return d;
  }
  for (std::string_view run : runs) {
    if (run.size() != 7) continue;
    const int32_t year = digits_value(run.substr(0, 4));
    const int32_t day = digits_value(run.substr(4, 3));
    if (year < 1000 || day < 1 || day > (leap(year) ? 366 : 365)) continue;
    return civil_from_days(days_from_civil({year, 1, 1}) + day - 1);
  }
  return std::nullopt;
}

int64_t days_from_civil(const civil_date& d) { return icecomp::days_from_civil(d.year, d.month, d.day); }

civil_date civil_from_days(int64_t days) {
  const civil_day c = icecomp::civil_from_days(days);
  return {static_cast<int32_t>(c.year), static_cast<int32_t>(c.month), static_cast<int32_t>(c.day)};
}

std::optional<civil_date> date_of_time_value(double value, std::string_view units) {
  if (!std::isfinite(value)) return std::nullopt;
  const size_t since = units.find(" since ");
  if (since == std::string_view::npos) return std::nullopt;
  const std::string_view unit = units.substr(0, since);
  double seconds_per_unit = 0;
  if (unit == "days" || unit == "day" || unit == "d")
    seconds_per_unit = 86400;
  else if (unit == "hours" || unit == "hour" || unit == "h")
    seconds_per_unit = 3600;
  else if (unit == "minutes" || unit == "minute" || unit == "min")
    seconds_per_unit = 60;
  else if (unit == "seconds" || unit == "second" || unit == "s")
    seconds_per_unit = 1;
  else
    return std::nullopt;
  std::string_view rest = units.substr(since + 7);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The reference date: YYYY-M-D, month and day of one or two digits.
  int32_t fields[3] = {0, 0, 0};
  size_t k = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t begin = k;
    while (k < rest.size() && is_digit(rest[k])) ++k;
    if (k == begin || k - begin > 4) return std::nullopt;
    fields[f] = digits_value(rest.substr(begin, k - begin));
    if (f < 2) {
      if (k >= rest.size() || rest[k] != '-') return std::nullopt;
      ++k;
    }
  }
  const civil_date reference{fields[0], fields[1], fields[2]};
  if (!is_valid_date(reference)) return std::nullopt;
  // A time of day on the reference (HH:MM[:SS]) moves the result only
  // across midnight.
  double reference_seconds = 0;
  if (k < rest.size() && (rest[k] == ' ' || rest[k] == 'T')) {
    int hh = 0, mm = 0, ss = 0;
    if (std::sscanf(std::string(rest.substr(k + 1)).c_str(), "%d:%d:%d", &hh, &mm, &ss) >= 2) {
      reference_seconds = hh * 3600.0 + mm * 60.0 + ss;
    }
  }
  const double total = reference_seconds + value * seconds_per_unit;
  const double days = std::floor(total / 86400.0);
  if (std::fabs(days) > 4e6) return std::nullopt;
  const civil_date d = civil_from_days(days_from_civil(reference) + static_cast<int64_t>(days));
  if (!is_valid_date(d)) return std::nullopt;
  return d;
}

}  // namespace icecomp::import
