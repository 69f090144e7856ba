// flag_values that are numbers but no code: far beyond the codes' range
// (where converting them to an integer would be undefined), just past it,
// or not whole. Each ends the run naming the mask; the edges of the range
// are codes.
#include <gtest/gtest.h>

#include "base/fatal_error.h"
#include "regions/region_names.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

TEST(FlagValues, NumbersBeyondTheCodesAreRefused) {
  for (const char* value : {"2e39", "-2e39", "1e308", "4294967296", "-3e9", "32768", "-32768", "1e-300"}) {
    const fatal_error e =
        testing::expect_fatal([&] { regions::pair_flags(value, "Kara", "region mask m.tif"); });
    EXPECT_EQ(e.status(), 2) << value;
    EXPECT_EQ(e.where(), "region mask m.tif") << value;
    EXPECT_NE(e.message().find("not a code within -32767..32767"), std::string::npos) << e.message();
  }
  const auto edges = regions::pair_flags("{-32767, 32767.0, 3.000000e+00}", "West East Kara", "m");
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].code, -32767);
  EXPECT_EQ(edges[1].code, 32767);
  EXPECT_EQ(edges[2].code, 3);
}

}  // namespace
}  // namespace icecomp
