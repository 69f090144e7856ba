// The facts the writers and readers share: the byte-grid record's date and
// the names the NetCDF file's global attributes may take.
#include <gtest/gtest.h>

#include "base/byte_grid_format.h"
#include "base/netcdf_layout.h"

namespace icecomp {
namespace {

TEST(ByteGridFormat, RecordDateIsWrittenAndReadBack) {
  // Without a day the record is dated on the 15th, the form that month_of_record_date reads back
  // below.
  EXPECT_EQ(record_date_text(1970, 3), "15.03.1970");
  EXPECT_EQ(record_date_text(1901, 12), "15.12.1901");
  EXPECT_EQ(record_date_text(2020, 1).size(), size_t{kDateBytes});
  for (const period_month m : {period_month{1970, 3}, period_month{1901, 12}, period_month{2020, 1}}) {
    const std::optional<period_month> back = month_of_record_date(record_date_text(m.yy, m.mm).c_str());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->yy, m.yy);
    EXPECT_EQ(back->mm, m.mm);
  }
  // These have the length of a proper date, so they must be refused for their content: month out
  // of range, wrong separators, a letter in the year, blanks.
  for (const char* text : {"15.13.1970", "15.00.1970", "15-03-1970", "15.03.19x0", "          "}) {
    EXPECT_FALSE(month_of_record_date(text).has_value()) << text;
  }
  // That is 12 bytes plus 180 rows of 1440 cells and 2 further bytes each: 12 + 180 * 1442 =
  // 259572.
  EXPECT_EQ(kGridRecordBytes, 259572);
  // A regional file's record is dated on its own day.
  EXPECT_EQ(record_date_text(2012, 9, 5), "05.09.2012");
  EXPECT_EQ(record_date_text(1000, 12, 31), "31.12.1000");
  EXPECT_EQ(window_record_bytes(kCols, kRows), kGridRecordBytes);
  // The same rule for a small window: 2 rows of 3 cells, each row 3 + 2 = 5 bytes, give 22 in all.
  EXPECT_EQ(window_record_bytes(3, 2), 12 + 2 * 5);
}

TEST(ByteGridFormat, CompositesAreListedInWritingOrderWithTheirSuffixes) {
  const char* names[] = {"mea", "num", "max", "min", "src"};
  for (size_t k = 0; k < kCompositeFiles.size(); ++k) {
    const composite_file& f = kCompositeFiles[k];
    // An entry's kind must equal its position, so reordering the table means reordering the
    // enumeration too. The loop runs to the table's size, so a further entry also needs a further
    // name in the list above.
    EXPECT_EQ(static_cast<size_t>(f.kind), k);
    EXPECT_STREQ(f.name, names[k]);
    const std::string stem = std::string(1, '_').append(names[k]);
    EXPECT_EQ(f.grid_suffix, stem + ".dat");
    EXPECT_EQ(f.cpt_suffix, stem + ".tsv");
  }
}

// A valid name starts with a letter, goes on with letters, digits or underscores and has 1 to 256
// characters. Ownership is a separate question that ignores case and goes by whole names or by the
// prefixes "geospatial_" and "time_coverage_", underscore included.
TEST(NetcdfLayout, AttributeNamesTheOptionTakes) {
  struct name_case {
    const char* name;
    bool valid;
    bool owned;
  };
  const name_case kCases[] = {
      {"institution", true, false},
      {"creator_name", true, false},
      {"title", true, false},
      {"license2", true, false},
      {"Conventions", true, true},
      {"conventions", true, true},
      {"HISTORY", true, true},
      {"source", true, true},
      {"date_created", true, true},
      {"min_obs", true, true},
      {"nodata", true, true},
      {"geospatial_lat_min", true, true},
      {"GEOSPATIAL_anything", true, true},
      {"time_coverage_start", true, true},
      {"Time_Coverage_Resolution", true, true},
      {"geospatial", true, false},  // no prefix of its own
      {"", false, false},
      {"_FillValue", false, false},
      {"1st", false, false},
      {"my name", false, false},
      {"a-b", false, false},
      {"a/b", false, false},
      {"naïve", false, false},
  };
  for (const name_case& c : kCases) {
    EXPECT_EQ(is_attribute_name(c.name), c.valid) << c.name;
    EXPECT_EQ(is_tool_owned_attribute(c.name), c.owned) << c.name;
  }
  // The length limit is inclusive: 256 characters pass, 257 do not.
  EXPECT_TRUE(is_attribute_name(std::string(256, 'a')));
  EXPECT_FALSE(is_attribute_name(std::string(257, 'a')));
}

}  // namespace
}  // namespace icecomp
