// Civil dates and day numbers (days since 1 January 1970, proleptic
// Gregorian), and the 10-character date text of the grid records.
#pragma once

#include <cstdint>

namespace icecomp_example {

struct civil_date {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

int64_t day_number(civil_date date);
civil_date date_of_day(int64_t day);
// 1 for 1 January.
int day_of_year(civil_date date);
// "DD.MM.YYYY" into out[0..9]; years 1000..9999.
void write_date_text(civil_date date, char* out);

}  // namespace icecomp_example
