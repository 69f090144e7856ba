// Reading the date of a record from its fixed character positions.
#include "ingest/record_date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

struct date_case {
  std::string text;  // ten characters
  bool ok;
  int32_t day, month, year;
};

TEST(RecordDate, FieldsAtFixedPositions) {
  const std::vector<date_case> cases = {
      {"15.03.1950", true, 15, 3, 1950},
      {"15x03y1950", true, 15, 3, 1950},  // any separator
      {"150301950 ", true, 15, 30, 950},  // characters 3 and 6 are never read
      {" 5. 3. 950", true, 5, 3, 950},    // leading blanks
      {"1 .3 .19 5", true, 1, 3, 195},    // blanks inside a field are ignored
      {"  .  .    ", true, 0, 0, 0},      // fields of blanks read as 0
      {"-1.+2.-950", true, -1, 2, -950},  // leading signs
      {" -. +. - 9", true, 0, 0, -9},     // a sign after blanks; a sign alone is 0
      {"- .03.+   ", true, 0, 3, 0},
      {"15.13.2999", true, 15, 13, 2999},  // no range test here
      {"1a.03.1950", false, 0, 0, 0},
      {"15.03.19.0", false, 0, 0, 0},
      {"15.3-.1950", false, 0, 0, 0},   // a sign after a digit
      {"--.03.1950", false, 0, 0, 0},   // two signs
      {"15.03.1\t50", false, 0, 0, 0},  // a tab is not a blank
      {std::string("15.03.19\0"
                   "0",
                   10),
       false, 0, 0, 0},
  };
  for (const date_case& c : cases) {
    ASSERT_EQ(c.text.size(), 10u) << c.text;
    record_date d;
    const bool ok = parse_record_date(c.text.data(), d);
    EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
    if (ok && c.ok) {
      EXPECT_EQ(d.day, c.day) << c.text;
      EXPECT_EQ(d.month, c.month) << c.text;
      EXPECT_EQ(d.year, c.year) << c.text;
    }
  }
}

TEST(RecordDate, ErrorsNameFileRecordAndPrintableDate) {
  fatal_error e = testing::expect_fatal([] { read_record_date("a.grd", 7, "1a.03.1950"); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "a.grd: record 7 (date '1a.03.1950')");
  EXPECT_EQ(e.message(), "Bad value during integer read");

  e = testing::expect_fatal([] {
    read_record_date("a.grd", 1,
                     "1\n.0\xff\x01"
                     "1950");
  });
  EXPECT_EQ(e.where(), "a.grd: record 1 (date '1?.0??1950')");

  e = testing::expect_fatal([] { check_record_month("b.grd", 3, "15.13.1950", 13); });
  EXPECT_EQ(e.where(), "b.grd: record 3 (date '15.13.1950')");
  EXPECT_EQ(e.message(), "Month 13 lies outside 1..12");
  e = testing::expect_fatal([] { check_record_month("b.grd", 3, "15.-1.1950", -1); });
  EXPECT_EQ(e.message(), "Month -1 lies outside 1..12");
  for (int32_t month = 1; month <= 12; ++month) EXPECT_NO_THROW(check_record_month("b.grd", 1, "", month));
}

}  // namespace
}  // namespace icecomp
