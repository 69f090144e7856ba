// Dates of the file's time axis on the standard (proleptic Gregorian after
// 1582, which covers every year the tool can hold) calendar.
#pragma once

#include <cstdint>
#include <string>

namespace icecomp {

// Days from 1900-01-01 to yy-mm-dd (negative before it).
int64_t days_since_1900(int64_t yy, int mm, int dd);

// The date yy-mm-dd at midnight as "YYYY-MM-DDT00:00:00Z".
std::string iso_midnight(int64_t yy, int mm, int dd);

// A span of `months` whole months (at least 1) as an ISO 8601 duration:
// "P113Y", "P2Y3M", "P6M".
std::string iso_duration_of_months(int64_t months);

// Seconds since 1970-01-01 00:00:00 UTC as "YYYY-MM-DDThh:mm:ssZ".
std::string iso_utc(int64_t seconds);

}  // namespace icecomp
