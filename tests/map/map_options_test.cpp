// The command line of icecomp-map: values after '=' or as the next
// argument, the nearest option named for a typo, --threads, and the usage's
// defaults as the constants hold them.
#include "map/map_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/missing_code.h"
#include "map/projection.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

map_options parse(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  return parse_map_options(args);
}

TEST(MapOptions, ValuesAfterAnEqualsSignOrAsTheNextArgument) {
  const map_options a = parse({"--month=1971-03", "--kind=max", "--output=m=1.png", "--width=640",
                               "--crs=EPSG:3995", "--nodata=-1", "--coast=c.shp", "--regions=r.shp",
                               "--regions-field=NAME", "--regions-names=n.txt", "--threads=3", "run"});
  EXPECT_EQ(a.month, (year_month{1971, 3}));
  EXPECT_EQ(a.kind, map_kind::maximum);
  EXPECT_EQ(a.output, "m=1.png");  // only the first '=' splits
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.crs, "EPSG:3995");
  EXPECT_EQ(a.nodata, -1);
  EXPECT_EQ(a.coast, "c.shp");
  EXPECT_EQ(a.regions, "r.shp");
  EXPECT_EQ(a.regions_field, "NAME");
  EXPECT_EQ(a.regions_names, "n.txt");
  EXPECT_EQ(a.threads, 3);
  EXPECT_EQ(a.input, "run");

  const map_options b = parse({"--series", "s.csv", "-o", "p.png", "--threads", "1024"});
  EXPECT_TRUE(b.series);
  EXPECT_EQ(b.input, "s.csv");
  EXPECT_EQ(b.output, "p.png");
  EXPECT_EQ(b.threads, 1024);
  EXPECT_EQ(parse({"--series=s.csv"}).input, "s.csv");
  // Without --threads every core is used (0).
  EXPECT_EQ(parse({"run"}).threads, 0);
  // An option's value is taken whatever it holds, --help too.
  EXPECT_EQ(parse({"-o", "--help", "run"}).output, "--help");
  EXPECT_TRUE(parse({"run", "--help"}).help);
}

struct refused {
  std::vector<std::string> args;
  std::string where;
  std::string message;
};

// Each refusal names the option and what to give; a misspelt option names
// the nearest one.
TEST(MapOptions, RefusedWithTheNearestOptionOrTheRule) {
  const refused cases[] = {
      {{"--mnth", "1971-03", "run"},
       "option '--mnth'",
       "Unknown option; the nearest is --month; see icecomp-map --help"},
      {{"--kidn=max", "run"},
       "option '--kidn'",
       "Unknown option; the nearest is --kind; see icecomp-map --help"},
      {{"--widht", "800", "run"},
       "option '--widht'",
       "Unknown option; the nearest is --width; see icecomp-map --help"},
      {{"--region-names", "n.txt", "run"},
       "option '--region-names'",
       "Unknown option; the nearest is --regions-names; see icecomp-map --help"},
      {{"--coasts=c.shp", "run"},
       "option '--coasts'",
       "Unknown option; the nearest is --coast; see icecomp-map --help"},
      {{"--thread", "2", "run"},
       "option '--thread'",
       "Unknown option; the nearest is --threads; see icecomp-map --help"},
      {{"--hepl"}, "option '--hepl'", "Unknown option; the nearest is --help; see icecomp-map --help"},
      // One dash: compared with the short options too, and not cut at '='.
      {{"-0", "x.png", "run"}, "option '-0'", "Unknown option; the nearest is -o; see icecomp-map --help"},
      {{"-o=x.png", "run"}, "option '-o=x.png'", "Unknown option; the nearest is -o; see icecomp-map --help"},
      {{"--threads", "0", "run"}, "option --threads '0'", "The thread count must lie within 1..1024"},
      {{"--threads=1025", "run"}, "option --threads '1025'", "The thread count must lie within 1..1024"},
      {{"--threads=two", "run"}, "option --threads 'two'", "The thread count must lie within 1..1024"},
      {{"run", "--threads"}, "option --threads", "The option needs a value; see icecomp-map --help"},
      {{"--width=100", "run"}, "option --width '100'", "Give the picture's width in pixels, 200..6000"},
  };
  for (const refused& c : cases) {
    const fatal_error e = testing::expect_fatal([&] { parse(c.args); });
    EXPECT_EQ(e.where(), c.where);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.status(), 2);
  }
}

// The usage shows each default as its constant prints, so that a default
// changed in the code cannot leave the old one in the usage.
TEST(MapOptions, UsageShowsTheDefaultsOfTheConstants) {
  const std::string usage = map_usage();
  for (const std::string& line : {
           "  --width PIXELS    width of the picture, " + std::to_string(kMinWidth) + ".." +
               std::to_string(kMaxWidth) + " (default " + std::to_string(kDefaultWidth) + ")\n",
           "  --crs CRS         map projection, any CRS PROJ knows (default " + std::string(kDefaultCrs) +
               ")\n",
           "  --nodata N        the missing-value code of the run (its -9 option, default " +
               std::to_string(kDefaultNodata) + "):\n",
           "  --threads N       threads of the drawing, 1..1024 (default " +
               std::string(map_options{}.threads == 0 ? "all" : std::to_string(map_options{}.threads)) +
               ")\n",
       }) {
    EXPECT_NE(usage.find(line), std::string::npos) << line << usage;
  }
  // The lines of an option's second line stay under its words.
  EXPECT_NE(usage.find("\n                    max, min (concentration), src (data source)\n"),
            std::string::npos);
}

// The program as a user runs it: a typo names the nearest option; the
// values after '=' draw the series plot they ask for.
TEST(MapOptions, ProgramTakesValuesAfterEqualsAndNamesTheNearest) {
  testing::scratch_dir dir;
  testing::run_result r =
      testing::run_program(ICECOMP_MAP_EXE, {"--widht", "800", "run"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "option '--widht'\nUnknown option; the nearest is --width; see icecomp-map --help\n");

  testing::write_file(dir.file("s.csv"),
                      "year,month,extent_km2,area_km2,observed_area_km2,observed_cells\n"
                      "1970,1,12000000,9000000,20000000,100000\n"
                      "1970,2,13000000,10000000,20000000,100000\n");
  r = testing::run_program(ICECOMP_MAP_EXE,
                           {"--series=s.csv", "--width=400", "--threads=1", "--output=p.png"},
                           dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing::file_exists(dir.file("p.png")));
}

}  // namespace
}  // namespace icecomp::map
