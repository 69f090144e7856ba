// The flag table of the source variable: every code the cells hold, named
// by the source table, as a control entry's code or as a raw archive byte.
#include "netcdf/source_flags.h"

#include <gtest/gtest.h>

namespace icecomp {
namespace {

TEST(SourceFlags, EveryCodePresentIsNamed) {
  source_code_set present{};
  for (const int code : {-128, -56, 0, 5, 15, 40, 90, 100}) present[static_cast<size_t>(code + 128)] = true;
  ctl_entry survey;
  survey.src_code = 100;
  const source_flags flags = source_flags_for({survey}, present);
  // -128 and -56 are the archive bytes 128 and 200 read signed: codes like
  // any other, apart from the variable's 16-bit fill.
  EXPECT_EQ(flags.values, (std::vector<int16_t>{-128, -56, 0, 5, 15, 40, 90, 100}));
  EXPECT_EQ(flags.meanings,
            "archive_code_128 archive_code_200 archive_code_0 mixed_sources archive_code_15 AARI Varsk "
            "source_100");
}

TEST(SourceFlags, NoCodeGivesNoFlags) {
  const source_flags flags = source_flags_for({}, source_code_set{});
  EXPECT_TRUE(flags.values.empty());
  EXPECT_EQ(flags.meanings, "");
}

}  // namespace
}  // namespace icecomp
