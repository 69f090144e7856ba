/*
 * Checks how calendar dates are read from chart file names, ISO text and time coordinates, and how
 * dates convert to day numbers. The name, bad-text and time-value cases run through loops that
 * print the input on failure, so one bad case does not hide the rest. Names are tested at two
 * levels: a plain optional date, then a detailed result with outcome, matched text and form. The
 * last test covers the day count on its own, by round trip and by its zero point.
 */
#include "import/chart_date.h"

#include <gtest/gtest.h>

namespace icecomp::import {
namespace {

// The result is a bare optional, so an impossible date such as 20110229 and a name with no date at
// all both come out as nullopt; only date_in_name, tested next, tells them apart.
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

// An impossible time spoils a service's name as much as an impossible day: 20120924T2500Z is
// invalid for its hour 25. A month-only run stands for the 15th, so 201209 gives 2012-09-15 and
// conflicts with 20120924 although the 24th lies in that month.
TEST(ChartDate, NamesOfTheServicesAndArchives) {
  using outcome = name_date::outcome;
  struct {
    const char* name;
    outcome what;
    civil_date date;
    const char* text;  // the part read, and for two dates the second one's
    const char* form;
    // Defaults to empty so that only the ambiguous rows have to spell it out.
    const char* other_text = "";
  } const cases[] = {
      // The services' own names.
      {"arctic120924.shp", outcome::found, {2012, 9, 24}, "120924", "arcticYYMMDD"},
      {"ARCTIC971230.e00", outcome::found, {1997, 12, 30}, "971230", "arcticYYMMDD"},
      {"arctic500101", outcome::found, {1950, 1, 1}, "500101", "arcticYYMMDD"},    // the pivot: 50 is 1950
      {"arctic491231", outcome::found, {2049, 12, 31}, "491231", "arcticYYMMDD"},  // 49 is 2049
      {"arctic110229.shp", outcome::invalid, {}, "110229", "arcticYYMMDD"},
      {"nic_autoc2012270n_pl_a.shp", outcome::found, {2012, 9, 26}, "2012270n", "nic_autocYYYYDDDx"},
      {"nic_autoc2011366n_pl_a.shp", outcome::invalid, {}, "2011366n", "nic_autocYYYYDDDx"},
      {"cis_SGRDREA_20120924T1800Z_pl_a.shp",
       outcome::found,
       {2012, 9, 24},
       "20120924T1800Z",
       "cis_REGION_YYYYMMDDTHHMMZ"},
      {"cis_SGRDRHB_20100101T0000Z_pl_a",
       outcome::found,
       {2010, 1, 1},
       "20100101T0000Z",
       "cis_REGION_YYYYMMDDTHHMMZ"},
      {"cis_SGRDRWA_20100230T1800Z_pl_a.shp",
       outcome::invalid,
       {},
       "20100230T1800Z",
       "cis_REGION_YYYYMMDDTHHMMZ"},
      {"cis_SGRDREA_20120924T2500Z_pl_a.shp",
       outcome::invalid,
       {},
       "20120924T2500Z",
       "cis_REGION_YYYYMMDDTHHMMZ"},
      // A service's form decides alone, whatever else the name holds.
      {"arctic120924_20130101.shp", outcome::found, {2012, 9, 24}, "120924", "arcticYYMMDD"},
      // The archives' digit runs.
      {"cis_SGRDREA_20120924_pl_a.shp", outcome::found, {2012, 9, 24}, "20120924", "YYYYMMDD"},
      {"nt_20120924_f17_v1.1_n.bin", outcome::found, {2012, 9, 24}, "20120924", "YYYYMMDD"},
      {"aari_2012270.tif", outcome::found, {2012, 9, 26}, "2012270", "YYYYDDD"},
      {"nt_201209_f17_v1.1_n.bin", outcome::found, {2012, 9, 15}, "201209", "_YYYYMM_"},
      {"sic_psn25_201202_F17_v05r00.nc", outcome::found, {2012, 2, 15}, "201202", "_YYYYMM_"},
      {"x_20120924_201209.nc", outcome::ambiguous, {2012, 9, 24}, "20120924", "YYYYMMDD", "201209"},
      {"x_20120924_20120925.nc", outcome::ambiguous, {2012, 9, 24}, "20120924", "YYYYMMDD", "20120925"},
      {"x_20120924_2012268.nc", outcome::found, {2012, 9, 24}, "20120924", "YYYYMMDD"},  // the same day
      {"x_20111301_2012001.shp", outcome::found, {2012, 1, 1}, "2012001", "YYYYDDD"},    // one date only
      // Impossible dates named as such.
      {"x_20101315.shp", outcome::invalid, {}, "20101315", "YYYYMMDD"},
      {"x_20110230.shp", outcome::invalid, {}, "20110230", "YYYYMMDD"},
      {"x_2011366.shp", outcome::invalid, {}, "2011366", "YYYYDDD"},
      {"x_201213_v1.nc", outcome::invalid, {}, "201213", "_YYYYMM_"},
      // No date.
      {"chart.shp", outcome::none, {}, "", ""},
      {"x_201209241.shp", outcome::none, {}, "", ""},  // nine digits are no form
      {"T120000Z.shp", outcome::none, {}, "", ""},     // six digits beside letters are no month
      {"arctic_chart.shp", outcome::none, {}, "", ""},
  };
  for (const auto& c : cases) {
    const name_date d = date_in_name(c.name);
    EXPECT_EQ(d.what, c.what) << c.name;
    // Rows for invalid and none hold {} merely to fill the field, so their date is not compared.
    // For an ambiguous name the date expected is the first one's.
    if (c.what == outcome::found || c.what == outcome::ambiguous) {
      EXPECT_EQ(d.date, c.date) << c.name;
    }
    // Text and form are compared for every outcome: an invalid name must still report what was
    // read, as 2011366 with YYYYDDD, while a name without a date leaves both empty.
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.form, c.form) << c.name;
    // Must stay empty when a second run adds no other day: 2012268 is day 268, and 244 days to the
    // end of August leave 24 September, the same as 20120924.
    EXPECT_EQ(d.other_text, c.other_text) << c.name;
  }
}

TEST(ChartDate, IsoTextAndTimeCoordinate) {
  // The parentheses around civil_date keep the macro from splitting its braces at the commas.
  EXPECT_EQ(parse_iso_date("2012-09-24"), (civil_date{2012, 9, 24}));
  // Unpadded fields, impossible days, other separators and trailing characters are refused, and so
  // is the year 0999 despite its four digits.
  for (const char* bad : {"2012-9-24", "2012-02-30", "0999-01-01", "2012/09/24", "2012-09-24x"})
    EXPECT_EQ(parse_iso_date(bad), std::nullopt) << bad;
  EXPECT_EQ(iso_text({2012, 9, 4}), "2012-09-04");

  // The first four rows name one day in different units: 374568 / 24 and 1348444800 / 86400 are
  // both 15607, and the .75 is a time of day that is dropped. A negative value counts back from
  // the reference date.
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
  // The values run from 1 March of year 0 to 31 December 9999, with the day before the epoch and
  // the epoch itself between them.
  for (int64_t d : {-719468LL, -1LL, 0LL, 15607LL, 2932896LL})
    EXPECT_EQ(days_from_civil(civil_from_days(d)), d);
  // The round trip would still pass if both functions were shifted by the same amount; this fixes
  // day 0.
  EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
}

}  // namespace
}  // namespace icecomp::import
