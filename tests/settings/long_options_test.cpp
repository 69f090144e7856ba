// Long options with their value after '=', misspelt long options, empty
// file names, and the warnings for settings that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "settings/options.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;

// The views borrow the characters of `args`, so that vector has to outlive the call to
// read_options. A braced list written in a test does: it lives to the end of the caller's full
// expression, after read has returned.
scanned_options read(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return read_options(views);
}

// Each warning is closed by a newline, so one string comparison checks the texts, their number and
// their order at once, and "" stands for no warning.
std::string warnings_of(const scanned_options& o) {
  std::string text;
  for (const std::string& w : o.warnings) text += w + "\n";
  return text;
}

TEST(LongOptions, TakeTheirValueAfterAnEqualsSign) {
  // --netcdf and --series stand beside --min-obs=3 on purpose: without an output that uses the
  // minimum, the scan would warn that it changes nothing, and the check for no warnings below
  // would fail.
  const scanned_options o =
      read({"--netcdf=x.nc", "--series=s=1.csv", "--min-obs=3", "--netcdf-deflate=0", "--fsync"});
  EXPECT_EQ(o.settings.netcdf_file, "x.nc");
  EXPECT_EQ(o.settings.series_file, "s=1.csv");  // only the first '=' splits
  EXPECT_EQ(o.settings.min_obs, 3);
  EXPECT_EQ(o.settings.netcdf_deflate, 0);
  EXPECT_TRUE(o.settings.sync_to_disk);
  EXPECT_EQ(warnings_of(o), "");
}

// --no-archive is a switch: on when given, off by default, and a switch's
// value or a misspelling is refused as for the others.
TEST(LongOptions, NoArchiveIsASwitch) {
  EXPECT_FALSE(read({}).settings.no_archive);
  // The switch is followed at once by another option with its value. A switch that took the next
  // argument would swallow "-y" here and leave the period behind as a stray argument.
  const scanned_options o = read({"--no-archive", "-y", "1,2020,12,2026"});
  EXPECT_TRUE(o.settings.no_archive);
  EXPECT_EQ(warnings_of(o), "");
}

TEST(LongOptions, OneDashArgumentsAndABareDoubleDashAreSkippedAsBefore) {
  // A bare "--" carries no name, so it is not judged as a misspelt long option, which would end
  // the run; like "-x" it is skipped with a warning. The warnings come in the order of the
  // arguments.
  const scanned_options o = read({"--", "-x", "-o=p"});
  // "-o=p" is -o by its prefix and takes the next argument: there is none.
  EXPECT_EQ(warnings_of(o),
            "the argument '--' is no option; skipped\n"
            "the argument '-x' is no option; skipped\n"
            "the option -o has no value; ignored\n");
}

// One refused command line and the error it has to give. `name` becomes part of the test's name,
// so it must be unique in the table and hold letters, digits or underscores; `where` and `message`
// are compared whole.
struct refused_case {
  const char* name;
  std::vector<std::string> args;
  std::string where;
  std::string message;
};

// The fixture has no state of its own; it hands one refused_case to the TEST_P body. The suite
// name ties it to both the test and the table below.
class Refused : public ::testing::TestWithParam<refused_case> {};

TEST_P(Refused, EndsTheRunWithStatusTwo) {
  const refused_case& c = GetParam();
  // The result of read is dropped because the call is expected to fail; expect_fatal hands back
  // the error for the checks that follow.
  const fatal_error e = expect_fatal([&] { read(c.args); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), c.where);
  EXPECT_EQ(e.message(), c.message);
}

// The form of `where` tells the cases apart. An unknown name stands in quotes, cut at the '=':
// "--minobs=3" gives '--minobs'. A known option stands bare, followed by its value where the value
// is at fault. --help=1 is answered as an unknown option whose nearest is --help itself, while
// --quiet=1 is told that it takes no value. Empty names are tried both as a separate argument and
// after '='; --regions asks for a file to read, the others for one to write.
INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(refused_case{"Typo",
                                   {"--netcfd", "x.nc"},
                                   "option '--netcfd'",
                                   "Unknown option; the nearest is --netcdf (see icecomp -h)"},
                      refused_case{"TypoWithValue",
                                   {"--minobs=3"},
                                   "option '--minobs'",
                                   "Unknown option; the nearest is --min-obs (see icecomp -h)"},
                      refused_case{"NearHelp",
                                   {"--hepl"},
                                   "option '--hepl'",
                                   "Unknown option; the nearest is --help (see icecomp -h)"},
                      refused_case{"NearVersion",
                                   {"--versions"},
                                   "option '--versions'",
                                   "Unknown option; the nearest is --version (see icecomp -h)"},
                      refused_case{"HelpWithValue",
                                   {"--help=1"},
                                   "option '--help'",
                                   "Unknown option; the nearest is --help (see icecomp -h)"},
                      refused_case{"SwitchWithValue",
                                   {"--quiet=1"},
                                   "option --quiet",
                                   "The option takes no value; give it alone (see icecomp -h)"},
                      refused_case{"NoArchiveWithValue",
                                   {"--no-archive=1"},
                                   "option --no-archive",
                                   "The option takes no value; give it alone (see icecomp -h)"},
                      refused_case{"NearNoArchive",
                                   {"--no-archiv"},
                                   "option '--no-archiv'",
                                   "Unknown option; the nearest is --no-archive (see icecomp -h)"},
                      refused_case{"EmptyNetcdfName",
                                   {"--netcdf", ""},
                                   "option --netcdf, value ''",
                                   "The file name is empty; give the name of the file to write"},
                      refused_case{"EmptySeriesName",
                                   {"--series="},
                                   "option --series, value ''",
                                   "The file name is empty; give the name of the file to write"},
                      refused_case{"EmptyRegionSeriesName",
                                   {"--region-series", ""},
                                   "option --region-series, value ''",
                                   "The file name is empty; give the name of the file to write"},
                      refused_case{"EmptyMaskName",
                                   {"--regions="},
                                   "option --regions, value ''",
                                   "The file name is empty; give the name of the file to read"}),
    [](const ::testing::TestParamInfo<refused_case>& info) { return info.param.name; });

TEST(SettingWarnings, EmptyPeriodAndIdleMinimumOfObservations) {
  // Here the end year alone makes the period empty; the next call keeps one year, so the months
  // decide: 12 of 1970 lies after 1 of 1970.
  EXPECT_EQ(warnings_of(read({"-y", "12,1971,1,1970"})),
            "the period -y 12,1971,1,1970 ends before it begins; the composites hold no month\n");
  EXPECT_EQ(warnings_of(read({"-y", "12,1970,1,1970"})),
            "the period -y 12,1970,1,1970 ends before it begins; the composites hold no month\n");
  // Start and end are both inclusive: 1,1970 to 1,1970 holds one month, so it is not empty and
  // gives no warning.
  EXPECT_EQ(warnings_of(read({"-y", "1,1970,1,1970"})), "");
  EXPECT_EQ(
      warnings_of(read({"--min-obs", "3"})),
      "--min-obs 3 changes nothing without --netcdf, --series or --region-series (the byte grids and CPT "
      "files take every "
      "observation)\n");
  // One output that uses the minimum is enough to silence the warning.
  EXPECT_EQ(warnings_of(read({"--min-obs", "3", "--series", "s.csv"})), "");
  // A minimum of 1 gives no warning even with no such output, so the warning depends on the value
  // as well as on the outputs.
  EXPECT_EQ(warnings_of(read({"--min-obs", "1"})), "");
}

}  // namespace
}  // namespace icecomp
