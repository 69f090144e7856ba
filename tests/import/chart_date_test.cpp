#include "import/chart_date.h"

#include <gtest/gtest.h>

namespace icecomp::import {
namespace {

TEST(ChartDate, FromTheFileName) {
  struct {
    const char* path;
    std::optional<civil_date> date;
  } const cases[] = {
      {"cis_SGRDREA_20120924_pl_a.shp", civil_date{2012, 9, 24}},
      {"charts/2011/ARCTIC_20120101.shp", civil_date{2012, 1, 1}},  // the folder is not read
      {"nt_20120229T1200Z.tif", civil_date{2012, 2, 29}},
      {"aari_2012270.tif", civil_date{2012, 9, 26}},  // day 270 of a leap year
      {"x_2011365_y.shp", civil_date{2011, 12, 31}},
      {"x_2011366.shp", std::nullopt},                     // 2011 has 365 days
      {"x_20110229.shp", std::nullopt},                    // no 29 February in 2011
      {"x_20111301_2012001.shp", civil_date{2012, 1, 1}},  // an invalid YYYYMMDD, then YYYYDDD
      {"x_201209241.shp", std::nullopt},                   // nine digits are neither
      {"chart.shp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(date_in_file_name(c.path), c.date) << c.path;
}

TEST(ChartDate, IsoTextAndTimeCoordinate) {
  EXPECT_EQ(parse_iso_date("2012-09-24"), (civil_date{2012, 9, 24}));
  for (const char* bad : {"2012-9-24", "2012-02-30", "0999-01-01", "2012/09/24", "2012-09-24x"})
    EXPECT_EQ(parse_iso_date(bad), std::nullopt) << bad;
  EXPECT_EQ(iso_text({2012, 9, 4}), "2012-09-04");

  struct {
    double value;
    const char* units;
    std::optional<civil_date> date;
  } const cases[] = {
      {15607, "days since 1970-01-01", civil_date{2012, 9, 24}},
      {15607.75, "days since 1970-01-01 00:00:00", civil_date{2012, 9, 24}},
      {374568, "hours since 1970-1-1 00:00:00", civil_date{2012, 9, 24}},
      {1348444800, "seconds since 1970-01-01T00:00:00Z", civil_date{2012, 9, 24}},
      {-1, "days since 2000-01-01", civil_date{1999, 12, 31}},
      {1, "months since 2000-01-01", std::nullopt},
      {1, "days", std::nullopt},
      {1, "days since 2000-13-01", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(date_of_time_value(c.value, c.units), c.date) << c.units << " " << c.value;
}

TEST(ChartDate, DaysRoundTrip) {
  for (int64_t d : {-719468LL, -1LL, 0LL, 15607LL, 2932896LL})
    EXPECT_EQ(days_from_civil(civil_from_days(d)), d);
  EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
}

}  // namespace
}  // namespace icecomp::import
