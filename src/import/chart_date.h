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

// The date in a file name (the folder part is not looked at): the first
// run of exactly eight digits that is a valid YYYYMMDD (SIGRID-3's
// _YYYYMMDD_), else the first run of exactly seven digits that is a valid
// year and day of year YYYYDDD (2012270 is 2012-09-26).
std::optional<civil_date> date_in_file_name(std::string_view path);

// Days since 1970-01-01 and back.
int64_t days_from_civil(const civil_date& date);
civil_date civil_from_days(int64_t days);

// A time coordinate's value under its CF units, "<days|hours|minutes|
// seconds> since YYYY-MM-DD[ HH:MM:SS]" (standard calendar); none when the
// units are not of that form or the date is not valid.
std::optional<civil_date> date_of_time_value(double value, std::string_view units);

}  // namespace icecomp::import
