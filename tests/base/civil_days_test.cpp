/*
 * Checks the conversion between dates and day numbers counted from 1970-01-01 in both directions,
 * first on chosen dates, then on each day from 1800 to 2199.
 */
#include "base/civil_days.h"

#include <gtest/gtest.h>

namespace icecomp {
namespace {

// Day numbers worked out by hand from the epoch, across century rules,
// leap days and negative years.
TEST(CivilDays, KnownDatesAndTheirInverse) {
  struct known {
    int64_t year;
    int month, day;
    int64_t days;
  };
  // 1900-03-01 lies 59 days after 1900-01-01 (31 + 28), so these rows require 1900 to have no leap
  // day.
  const known cases[] = {
      {1970, 1, 1, 0},     {1969, 12, 31, -1},   {1900, 1, 1, -25567},   {2000, 2, 29, 11016},
      {2000, 3, 1, 11017}, {1900, 3, 1, -25508}, {1600, 2, 29, -135081}, {-1, 12, 31, -719529},
  };
  for (const known& c : cases) {
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    const civil_day back = civil_from_days(c.days);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
}

TEST(CivilDays, EveryDayOfFourCenturiesFollowsTheLastByOne) {
  int64_t days = days_from_civil(1800, 1, 1);
  for (; days < days_from_civil(2200, 1, 1); ++days) {
    const civil_day d = civil_from_days(days);
    ASSERT_EQ(days_from_civil(d.year, d.month, d.day), days);
    const civil_day next = civil_from_days(days + 1);
    // The next day either raises the day by one or starts the next month; for December, 12 % 12 +
    // 1 gives 1.
    ASSERT_TRUE(next.day == d.day + 1 || (next.day == 1 && (next.month == d.month % 12 + 1)));
  }
}

}  // namespace
}  // namespace icecomp
