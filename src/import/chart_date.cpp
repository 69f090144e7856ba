/*
 * Finds the calendar day of a chart from its file or layer name, from an ISO date text, or from a
 * time value with its units. For a name, a table of rules appends candidates to one list, and
 * date_in_name settles that list as found, ambiguous, invalid or none. A candidate is kept even
 * when its digits are no real date, since that is how a malformed date is told apart from a name
 * without one. Dates built from fields pass through the same calendar check, and offsets in days
 * go through a day count from 1970-01-01 and back. No state is kept between calls.
 */
#include "import/chart_date.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/civil_days.h"

namespace icecomp::import {

namespace {

bool leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, as it indexes the table directly; is_valid_date tests the month first for
// that reason.
int days_in_month(int32_t y, int32_t m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Expects digits only, as the characters are not checked here, and few enough to fit 32 bits; the
// callers in this file pass at most four. An empty text gives 0.
int32_t digits_value(std::string_view text) {
  int32_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}

// Plain ASCII tests, so the result does not change with the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The runs of digits in `text`, each whole.
std::vector<std::string_view> digit_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  size_t k = 0;
  while (k < text.size()) {
    if (!is_digit(text[k])) {
      ++k;
      continue;
    }
    // A run is taken to its last digit, so a longer number is never read as a shorter date:
    // 201209241200 is one run of twelve and matches none of the lengths 8, 7 or 6.
    const size_t begin = k;
    while (k < text.size() && is_digit(text[k])) ++k;
    runs.push_back(text.substr(begin, k - begin));
  }
  return runs;
}

std::optional<civil_date> valid(const civil_date& d) {
  if (!is_valid_date(d)) return std::nullopt;
  return d;
}

// The caller must have checked that the text starts with eight digits.
std::optional<civil_date> year_month_day(std::string_view yyyymmdd) {
  return valid({digits_value(yyyymmdd.substr(0, 4)), digits_value(yyyymmdd.substr(4, 2)),
                digits_value(yyyymmdd.substr(6, 2))});
}

// Reads the first seven characters and ignores what follows, which lets us_daily_chart pass its
// trailing letter along.
std::optional<civil_date> year_and_day(std::string_view yyyyddd) {
  const int32_t year = digits_value(yyyyddd.substr(0, 4));
  const int32_t day = digits_value(yyyyddd.substr(4, 3));
  if (year < 1000 || day < 1 || day > (leap(year) ? 366 : 365)) return std::nullopt;
  // Day 1 is January 1 itself, hence the - 1. For 2012270 this is 269 days after 2012-01-01, which
  // is 2012-09-26.
  return civil_from_days(days_from_civil(civil_date{year, 1, 1}) + day - 1);
}

// `n` digits at `at`, and no further digit after them.
bool digits_at(std::string_view name, size_t at, size_t n) {
  if (at + n > name.size()) return false;
  for (size_t k = at; k < at + n; ++k)
    if (!is_digit(name[k])) return false;
  return at + n == name.size() || !is_digit(name[at + n]);
}

// Ignores case in `name` only, so `prefix` must be given in lower case. The cast is needed because
// std::tolower is undefined for negative char values.
bool begins_with(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(name[k])) != prefix[k]) return false;
  return true;
}

// Declared ahead because a candidate points to its rule while a rule's `find` takes a list of
// candidates.
struct date_rule;

// A part of a name of a rule's form; no date when its fields are none.
struct candidate {
  // A view into the name that was searched, valid only as long as that name; date_in_name copies
  // it into its result.
  std::string_view text;
  std::optional<civil_date> date;
  const date_rule* rule = nullptr;
};

struct date_rule {
  std::string_view form;  // as the documentation writes it
  bool service;           // a service's own name: decides alone where it matches
  void (*find)(std::string_view name, const date_rule& rule, std::vector<candidate>& out);
};

// The Canadian ice service's charts, cis_SGRDREA_20120924T1800Z_pl_a: a
// region code, then the analysis time in UTC; the chart is of that day.
void canadian_chart(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  if (!begins_with(name, "cis_")) return;
  size_t k = 4;
  while (k < name.size() && (is_letter(name[k]) || is_digit(name[k]))) ++k;
  if (k == 4 || k >= name.size() || name[k] != '_') return;
  const size_t at = k + 1;
  // The length is tested first, so the reads at offsets 8 and 13 stay inside the name. The 14
  // characters are eight digits, T, four digits and Z.
  if (at + 14 > name.size() || !digits_at(name, at, 8) || (name[at + 8] != 'T' && name[at + 8] != 't') ||
      !digits_at(name, at + 9, 4) || (name[at + 13] != 'Z' && name[at + 13] != 'z')) {
    return;
  }
  const int32_t hh = digits_value(name.substr(at + 9, 2));
  const int32_t mm = digits_value(name.substr(at + 11, 2));
  std::optional<civil_date> d = year_month_day(name.substr(at, 8));
  // An impossible time voids the date but still leaves a candidate, so the name is reported as
  // invalid instead of being tried by the general rules.
  if (hh > 23 || mm > 59) d.reset();
  out.push_back({name.substr(at, 14), d, &rule});
}

// The US daily analysis, nic_autoc2012270n_pl_a: year and day of year, and a
// letter.
void us_daily_chart(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  constexpr std::string_view prefix = "nic_autoc";
  if (!begins_with(name, prefix) || !digits_at(name, prefix.size(), 7) || prefix.size() + 7 >= name.size() ||
      !is_letter(name[prefix.size() + 7])) {
    return;
  }
  const std::string_view text = name.substr(prefix.size(), 8);
  out.push_back({text, year_and_day(text), &rule});
}

// The US weekly chart, arctic120924: a year of two digits, 50..99 for
// 1950..1999 and 00..49 for 2000..2049 (the charts begin in 1972).
void us_weekly_chart(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  constexpr std::string_view prefix = "arctic";
  // A seventh digit makes this fail, so arctic20120924 is left to the general rules, which read
  // its eight digits as a full date.
  if (!begins_with(name, prefix) || !digits_at(name, prefix.size(), 6)) return;
  const std::string_view text = name.substr(prefix.size(), 6);
  const int32_t yy = digits_value(text.substr(0, 2));
  out.push_back({text,
                 valid({yy >= 50 ? 1900 + yy : 2000 + yy, digits_value(text.substr(2, 2)),
                        digits_value(text.substr(4, 2))}),
                 &rule});
}

// Every run of exactly eight digits: _20120924_, 20120924T1200Z.
void full_date(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  for (std::string_view run : digit_runs(name))
    if (run.size() == 8) out.push_back({run, year_month_day(run), &rule});
}

// Every run of exactly seven digits: a year and day of year, 2012270.
void day_of_year(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  for (std::string_view run : digit_runs(name))
    if (run.size() == 7) out.push_back({run, year_and_day(run), &rule});
}

// A month's file, _201209_: six digits with no letter or digit on either
// side. Dated the 15th: icecomp folds a record into its year and month, so
// the day only places it among the month's other records.
void month_only(std::string_view name, const date_rule& rule, std::vector<candidate>& out) {
  for (std::string_view run : digit_runs(name)) {
    if (run.size() != 6) continue;
    // The run is a view into `name`, so the pointer difference is its position. Only letters need
    // testing on either side, as a neighbouring digit would belong to the run.
    const size_t at = static_cast<size_t>(run.data() - name.data());
    if ((at > 0 && is_letter(name[at - 1])) || (at + 6 < name.size() && is_letter(name[at + 6]))) continue;
    out.push_back({run, valid({digits_value(run.substr(0, 4)), digits_value(run.substr(4, 2)), 15}), &rule});
  }
}

// The rules, the services' own names first (doc/formats.md, "Dates").
constexpr date_rule kDateRules[] = {
    {"cis_REGION_YYYYMMDDTHHMMZ", true, canadian_chart},
    {"nic_autocYYYYDDDx", true, us_daily_chart},
    {"arcticYYMMDD", true, us_weekly_chart},
    {"YYYYMMDD", false, full_date},
    {"YYYYDDD", false, day_of_year},
    {"_YYYYMM_", false, month_only},
};

}  // namespace

bool is_valid_date(const civil_date& d) {
  // The order matters: the month is known to be 1..12 before days_in_month is called.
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

name_date date_in_name(std::string_view name) {
  std::vector<candidate> found;
  for (const date_rule& rule : kDateRules) {
    if (!rule.service) continue;
    rule.find(name, rule, found);
    // A candidate without a date stops the search as well.
    if (!found.empty()) break;  // a service's own form decides alone
  }
  // Here the general rules run without stopping at the first match, so that dates which disagree
  // come to light.
  if (found.empty())
    for (const date_rule& rule : kDateRules)
      if (!rule.service) rule.find(name, rule, found);

  name_date out;
  const candidate* first = nullptr;
  for (const candidate& c : found) {
    // An undated candidate does not spoil a dated one: with 20101315 and 20120924 in a name, the
    // second is found.
    if (!c.date) continue;
    if (first == nullptr) {
      first = &c;
      out.what = name_date::outcome::found;
      out.date = *c.date;
      out.text = std::string(c.text);
      out.form = std::string(c.rule->form);
    } else if (*c.date != *first->date) {
      out.what = name_date::outcome::ambiguous;
      out.other_date = *c.date;
      out.other_text = std::string(c.text);
      out.other_form = std::string(c.rule->form);
      return out;
    }
  }
  // Candidates exist but none has a date; the first one is named so that a message can quote it.
  if (first == nullptr && !found.empty()) {
    out.what = name_date::outcome::invalid;
    out.text = std::string(found.front().text);
    out.form = std::string(found.front().rule->form);
  }
  return out;
}

std::optional<civil_date> date_in_file_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  const name_date d = date_in_name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (d.what != name_date::outcome::found) return std::nullopt;
  return d.date;
}

// The qualified name reaches the function in the outer namespace, which the overload of the same
// name here hides.
int64_t days_from_civil(const civil_date& d) { return icecomp::days_from_civil(d.year, d.month, d.day); }

civil_date civil_from_days(int64_t days) {
  const civil_day c = icecomp::civil_from_days(days);
  return {static_cast<int32_t>(c.year), static_cast<int32_t>(c.month), static_cast<int32_t>(c.day)};
}

std::optional<civil_date> date_of_time_value(double value, std::string_view units) {
  if (!std::isfinite(value)) return std::nullopt;
  const size_t since = units.find(" since ");
  if (since == std::string_view::npos) return std::nullopt;
  // The unit must match one of the lower-case spellings below exactly.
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
  // 7 is the length of " since ".
  std::string_view rest = units.substr(since + 7);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The reference date: YYYY-M-D, month and day of one or two digits.
  int32_t fields[3] = {0, 0, 0};
  size_t k = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t begin = k;
    while (k < rest.size() && is_digit(rest[k])) ++k;
    // At most four digits are accepted, which also keeps digits_value within range.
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
    // The text is copied because sscanf needs a terminated string. Two fields are enough, seconds
    // then staying 0; with fewer, the reference is taken as midnight.
    if (std::sscanf(std::string(rest.substr(k + 1)).c_str(), "%d:%d:%d", &hh, &mm, &ss) >= 2) {
      reference_seconds = hh * 3600.0 + mm * 60.0 + ss;
    }
  }
  const double total = reference_seconds + value * seconds_per_unit;
  // Rounds down, not towards zero, so times before the reference fall on the earlier day: -1 hours
  // since 2012-09-24 gives -1 day, 2012-09-23. With 36 hours since 2012-09-24 12:00, the total is
  // 172800 s, 2 days, 2012-09-26.
  const double days = std::floor(total / 86400.0);
  // Keeps the cast below in range, also when the product has overflowed to infinity. Years
  // 1000..9999 span about 3.3 million days, so no valid date is lost.
  if (std::fabs(days) > 4e6) return std::nullopt;
  const civil_date d = civil_from_days(days_from_civil(reference) + static_cast<int64_t>(days));
  if (!is_valid_date(d)) return std::nullopt;
  return d;
}

}  // namespace icecomp::import
