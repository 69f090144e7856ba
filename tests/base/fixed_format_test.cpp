/*
 * Pins down the fixed-width text fields: numbers that do not fit become asterisks, as in Fortran
 * output, while texts that do not fit are cut.
 */
#include "base/fixed_format.h"

#include <gtest/gtest.h>

namespace icecomp {
namespace {

TEST(FixedFormat, IntegerFields) {
  struct {
    int64_t value;
    int width;
    // The sign takes a place: -9999 just fills five, -10000 needs six and gives asterisks.
    const char* text;
  } cases[] = {
      {122, 5, "  122"},
      {0, 5, "    0"},
      {-1, 5, "   -1"},
      {-9999, 5, "-9999"},
      {-10000, 5, "*****"},
      {99999, 5, "99999"},
      {100000, 5, "*****"},
      {-32768, 5, "*****"},
      {1440, 5, " 1440"},
      {1000000000, 9, "*********"},
      {999999999, 9, "999999999"},
      {-2147483648LL, 12, " -2147483648"},
  };
  for (const auto& c : cases) {
    // The leading "x" shows that the field is appended and the text before it kept.
    std::string out = "x";
    append_int(out, c.value, c.width);
    EXPECT_EQ(out, std::string("x") + c.text) << c.value;
  }
}

TEST(FixedFormat, ZeroPaddedFields) {
  struct {
    int64_t value;
    int width;
    // A negative value gives asterisks even where its digits would fit, as -1 in four places.
    const char* text;
  } cases[] = {{1950, 4, "1950"},  {3, 2, "03"},    {15, 2, "15"},  {7, 4, "0007"},
               {10000, 4, "****"}, {-1, 4, "****"}, {100, 2, "**"}, {0, 2, "00"}};
  for (const auto& c : cases) {
    std::string out;
    append_zero_padded(out, c.value, c.width);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST(FixedFormat, TextsAndNames) {
  std::string out;
  append_text_right(out, "aari.grd", 12);
  EXPECT_EQ(out, "    aari.grd");
  out.clear();
  append_text_right(out, "a_very_long_file_name_of_thirty.grd", 24);
  EXPECT_EQ(out, "a_very_long_file_name_of");

  EXPECT_EQ(text250("  name with blanks   "), "  name with blanks");
  EXPECT_EQ(text250(std::string(300, 'a')), std::string(250, 'a'));
  // The cut to 250 comes first and leaves one trailing blank, which is then trimmed, giving 249;
  // trimming first would leave that blank in.
  EXPECT_EQ(text250(std::string(249, 'a') + "  b"), std::string(249, 'a'));
  EXPECT_EQ(text250("    "), "");
}

}  // namespace
}  // namespace icecomp
