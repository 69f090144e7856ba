/*
 * Converts between dates and day numbers by counting years from 1 March, which puts the leap day
 * at the end of the year, and formats dates without a terminating null.
 */
#include "calendar.h"

namespace icecomp_example {

// Days-from-civil and its inverse on 400-year eras, exact for every date.
int64_t day_number(civil_date date) {
  // January and February count with the year before: 1 January 1970 becomes year 1969, month 10,
  // day 306 of that year, and comes out as day 0.
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Rounds down for negative years too, so that yoe stays within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (date.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

civil_date date_of_day(int64_t day) {
  const int64_t z = day + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365, so the last day of a leap year
  // stays in its own year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day_of_month = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day_of_month};
}

int day_of_year(civil_date date) {
  return static_cast<int>(day_number(date) - day_number({date.year, 1, 1})) + 1;
}

void write_date_text(civil_date date, char* out) {
  out[0] = static_cast<char>('0' + date.day / 10);
  out[1] = static_cast<char>('0' + date.day % 10);
  out[2] = '.';
  out[3] = static_cast<char>('0' + date.month / 10);
  out[4] = static_cast<char>('0' + date.month % 10);
  out[5] = '.';
  out[6] = static_cast<char>('0' + date.year / 1000 % 10);
  out[7] = static_cast<char>('0' + date.year / 100 % 10);
  out[8] = static_cast<char>('0' + date.year / 10 % 10);
  out[9] = static_cast<char>('0' + date.year % 10);
}

}  // namespace icecomp_example
