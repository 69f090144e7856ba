// The date of a chart: given, taken from the file name, or from a raster's
// time coordinate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace icecomp::import {

struct civil_date {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  friend auto operator<=>(const civil_date&, const civil_date&) = default;
};

// A proleptic Gregorian date that exists, years 1000..9999 (a regional
// grid file has four characters for the year).
bool is_valid_date(const civil_date& date);
// YYYY-MM-DD.
std::optional<civil_date> parse_iso_date(std::string_view text);
std::string iso_text(const civil_date& date);

// What a chart's name says of its date, by the rules of the names the ice
// services and archives give their files (chart_date.cpp holds the table,
// doc/formats.md the same table with examples).
struct name_date {
  enum class outcome { none, found, invalid, ambiguous };
  outcome what = outcome::none;
  civil_date date;         // found: the date; ambiguous: the first rule's
  std::string text;        // the part of the name it was read from
  std::string form;        // its rule's form, as "arcticYYMMDD"
  civil_date other_date;   // ambiguous: the date of a second rule ...
  std::string other_text;  // ... read from this part of the name
  std::string other_form;
};

// The date in a name (a file's name without its folder, or a layer's). A
// service's own form that the name begins with decides alone; otherwise
// every run of digits of a date's form is read, and the dates they give
// must agree. A text of a date's form that is no date (20101315) is
// `invalid` when no rule finds a date.
name_date date_in_name(std::string_view name);

// The date found in a file's name (the folder part is not looked at), by
// date_in_name; none when it finds no date, an invalid one or two.
std::optional<civil_date> date_in_file_name(std::string_view path);

// Days since 1970-01-01 and back.
int64_t days_from_civil(const civil_date& date);
civil_date civil_from_days(int64_t days);

// A time coordinate's value under its CF units, "<days|hours|minutes|
// seconds> since YYYY-MM-DD[ HH:MM:SS]" (standard calendar); none when the
// units are not of that form or the date is not valid.
std::optional<civil_date> date_of_time_value(double value, std::string_view units);

}  // namespace icecomp::import
