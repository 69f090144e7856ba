// The file's time axis and coverage: day numbers from 1900-01-01 on either
// side of it, and the period's length as an ISO 8601 duration.
#include "netcdf/calendar.h"

#include <gtest/gtest.h>

namespace icecomp {
namespace {

TEST(Calendar, DaysSince1900OnEitherSideOfIt) {
  struct day_case {
    int64_t yy;
    int mm, dd;
    int64_t days;
  } cases[] = {
      {1900, 1, 1, 0},       {1899, 12, 31, -1},
      {1850, 1, 1, -18262},  // 50 years of 365 days and the 12 leap days 1852..1896
      {1850, 1, 15, -18248}, {1970, 1, 1, 25567},
      {2101, 1, 1, 73414},  // 201 years and the 49 leap days 1904..2096
  };
  for (const day_case& c : cases) {
    EXPECT_EQ(days_since_1900(c.yy, c.mm, c.dd), c.days) << c.yy << "-" << c.mm << "-" << c.dd;
  }
}

TEST(Calendar, DurationOfWholeMonths) {
  const std::pair<int64_t, const char*> cases[] = {
      {1, "P1M"}, {6, "P6M"}, {12, "P1Y"}, {27, "P2Y3M"}, {113 * 12, "P113Y"}, {251 * 12, "P251Y"},
  };
  for (const auto& [months, text] : cases) EXPECT_EQ(iso_duration_of_months(months), text) << months;
}

}  // namespace
}  // namespace icecomp
