/*
 * Checks how the importer's command line turns into settings or into a fatal error that ends the
 * run with status 2. The tests hand word lists to parse_import_options in this process and compare
 * the settings, or the place and message of the error caught. The usage text is held against a
 * default-constructed import_settings. The last test runs the built program on a chart, where the
 * same place and message come out as two lines on the error stream.
 */
#include "import/import_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "import_fixtures.h"
#include "support/test_support.h"

namespace icecomp::import {
namespace {

// The views point into `words`, which must outlive their use. A braced list passed straight in
// lives only to the end of the full statement, long enough for the parse; the settings read
// afterwards must therefore hold text of their own.
std::vector<std::string_view> args_of(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

// Mixes the two ways to give a value, as the next word and after '='. The bare "--" ends the
// options, so --odd-name.tif after it is a chart although it starts with dashes.
TEST(ImportOptions, ValuesAndForms) {
  const std::vector<std::string> words = {
      "--out",      "a.grd",      "--code=50",        "--control", "ctl.txt", "--window", "1439,2,4,3",
      "--date",     "2012-09-24", "--min-cover=0.25", "--scale",   "0.4",     "--band",   "2",
      "--variable", "ice_conc",   "--append",         "--strict",  "x.shp",   "--",       "--odd-name.tif"};
  const parsed_command p = parse_import_options(args_of(words));
  const import_settings& s = p.settings;
  EXPECT_FALSE(p.help);
  EXPECT_EQ(s.out, "a.grd");
  EXPECT_EQ(s.code, 50);
  EXPECT_EQ(s.control, "ctl.txt");
  // Four columns from 1439 pass the last column and go on at 0, 1 and 2; a window may wrap in
  // longitude.
  EXPECT_EQ(s.window, (grid_window{1439, 2, 4, 3}));
  EXPECT_EQ(s.date, (civil_date{2012, 9, 24}));
  EXPECT_EQ(s.min_cover, 0.25);
  EXPECT_EQ(s.scale, 0.4);
  EXPECT_EQ(s.band, 2);
  EXPECT_EQ(s.variable, "ice_conc");
  EXPECT_TRUE(s.append);
  EXPECT_TRUE(s.strict);
  EXPECT_EQ(s.charts, (std::vector<std::string>{"x.shp", "--odd-name.tif"}));
  EXPECT_TRUE(parse_import_options(args_of({"--help"})).help);
}

// The place is the option with its value where the value is bad, the option alone where it is
// missing or not wanted, and the program where no chart is given. Window columns start at 0 to
// 1439, so 1440 is off the grid; rows do not wrap, so two rows from 179, the last of 180, are
// refused as well. A control character is shown as '?' in the place, which keeps that on one line.
TEST(ImportOptions, ErrorsNameTheOption) {
  struct {
    std::vector<std::string> args;
    std::string where, message;
  } const cases[] = {
      {{"--code", "50", "x.shp"}, "--out", "No regional grid file"},
      {{"--out", "a.grd", "x.shp"}, "--code", "No source code"},
      {{"--out", "a.grd", "--code", "50"}, "icecomp-import", "No chart"},
      {{"--out", "a.grd", "--code", "128", "x.shp"}, "--code 128", "0 to 127"},
      {{"--out", "a.grd", "--code", "-1", "x.shp"}, "--code -1", "0 to 127"},
      {{"--out", "a.grd", "--code", "5x", "x.shp"}, "--code 5x", "integer"},
      {{"--out", "a.grd", "--code", "50", "--window", "0,0,10", "x.shp"}, "--window 0,0,10", "col0,row0"},
      {{"--out", "a.grd", "--code", "50", "--window", "1440,0,1,1", "x.shp"},
       "--window 1440,0,1,1",
       "off the grid"},
      {{"--out", "a.grd", "--code", "50", "--window", "0,179,1,2", "x.shp"},
       "--window 0,179,1,2",
       "off the grid"},
      {{"--out", "a.grd", "--code", "50", "--date", "2012-02-30", "x.shp"},
       "--date 2012-02-30",
       "YYYY-MM-DD"},
      {{"--out", "a.grd", "--code", "50", "--min-cover", "1.5", "x.shp"}, "--min-cover 1.5", "0 to 1"},
      {{"--out", "a.grd", "--code", "50", "--scale", "0", "x.shp"}, "--scale 0", "above 0"},
      {{"--out", "a.grd", "--code", "50", "--strict=1", "x.shp"}, "--strict", "no value"},
      {{"--out", "a.grd", "--code", "50", "--colour", "x.shp"}, "--colour", "Unknown option"},
      {{"--out", "a.grd", "--code", "50", "--threads", "0", "x.shp"},
       "--threads 0",
       "The thread count must lie within 1..1024"},
      {{"--out", "a.grd", "--code", "50", "--threads=1025", "x.shp"},
       "--threads 1025",
       "The thread count must lie within 1..1024"},
      {{"--out", "a.grd", "--code", "50", "--threads", "2x", "x.shp"},
       "--threads 2x",
       "The thread count must lie within 1..1024"},
      {{"--out", "a.grd", "--code", "50", "--threads"}, "--threads", "Missing value"},
      {{"--out", "a.grd", "--code", "50", "--control"}, "--control", "Missing value"},
      {{"--out", "a\rb.grd", "--code", "50", "x.shp"}, "--out a?b.grd", "control character"},
      {{"--out", "a.grd", "--code", "50", "x\n.shp"}, "chart x?.shp", "control character"},
      {{"--out", "", "--code", "50", "x.shp"}, "--out", "Empty file name"},
  };
  for (const auto& c : cases) {
    const fatal_error e = testing::expect_fatal([&] { parse_import_options(args_of(c.args)); });
    // The place must match in full, the message only in part. A value given after '=' is reported
    // with a space, as --threads=1025 shows.
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    EXPECT_EQ(e.status(), 2);
  }
}

// Every option that takes a value takes it after '=' as well, and a
// switch given alone stays a switch.
TEST(ImportOptions, EveryValueAfterAnEqualsSign) {
  const parsed_command p = parse_import_options(
      args_of({"--out=a=b.grd", "--code=7", "--control=c.txt", "--window=0,1,2,3", "--date=2001-02-03",
               "--field=CA", "--codes=t.txt", "--layer=ice", "--band=3", "--variable=conc", "--scale=0.5",
               "--min-cover=1", "--threads=4", "--append", "--strict", "x.shp"}));
  const import_settings& s = p.settings;
  EXPECT_EQ(s.out, "a=b.grd");  // only the first '=' splits
  EXPECT_EQ(s.code, 7);
  EXPECT_EQ(s.control, "c.txt");
  EXPECT_EQ(s.window, (grid_window{0, 1, 2, 3}));
  EXPECT_EQ(s.date, (civil_date{2001, 2, 3}));
  EXPECT_EQ(s.field, "CA");
  EXPECT_EQ(s.codes, "t.txt");
  EXPECT_EQ(s.layer, "ice");
  EXPECT_EQ(s.band, 3);
  EXPECT_EQ(s.variable, "conc");
  EXPECT_EQ(s.scale, 0.5);
  // The upper end of the share is allowed; 1.5 is refused in ErrorsNameTheOption.
  EXPECT_EQ(s.min_cover, 1.0);
  EXPECT_EQ(s.threads, 4);
  EXPECT_TRUE(s.append);
  EXPECT_TRUE(s.strict);
  EXPECT_EQ(s.charts, std::vector<std::string>{"x.shp"});
  // Without --threads every core is used (0); the value may also come as
  // the next argument.
  EXPECT_EQ(parse_import_options(args_of({"--out", "a.grd", "--code", "1", "x.shp"})).settings.threads, 0);
  // 1024 is the largest count taken, and 1025 is refused. The default 0 cannot be asked for:
  // --threads 0 is an error.
  EXPECT_EQ(parse_import_options(args_of({"--out", "a.grd", "--code", "1", "--threads", "1024", "x.shp"}))
                .settings.threads,
            1024);
}

// A misspelt option ends the run naming the option nearest to it.
TEST(ImportOptions, UnknownOptionNamesTheNearest) {
  // `where` is the option as typed without its value, so --cdoe=50 is reported as --cdoe.
  struct {
    const char* typo;
    const char* where;
    const char* nearest;
  } const cases[] = {
      {"--ot", "--ot", "--out"},
      {"--cdoe=50", "--cdoe", "--code"},
      {"--contrl", "--contrl", "--control"},
      {"--apend", "--apend", "--append"},
      {"--strikt", "--strikt", "--strict"},
      {"--min_cover", "--min_cover", "--min-cover"},
      {"--thread=2", "--thread", "--threads"},
      {"--variabel", "--variabel", "--variable"},
      {"--hlp", "--hlp", "--help"},
      {"--out-file", "--out-file", "--out"},
  };
  for (const auto& c : cases) {
    const fatal_error e = testing::expect_fatal([&] {
      // The rest of the command line is complete, so the misspelt option is the only reason for
      // the run to end.
      parse_import_options(args_of({"--out", "a.grd", "--code", "50", c.typo, "x.shp"}));
    });
    EXPECT_EQ(e.where(), c.where);
    // The whole message is compared, so that exactly one option may be suggested.
    EXPECT_EQ(e.message(),
              "Unknown option; the nearest is " + std::string(c.nearest) + "; see icecomp-import --help");
    EXPECT_EQ(e.status(), 2);
  }
}

// The usage shows each default as the settings hold it, so that a default
// changed in the settings cannot leave the old one in the usage.
TEST(ImportOptions, UsageShowsTheDefaultsOfTheSettings) {
  const import_settings defaults;
  std::ostringstream min_cover;
  // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000" and miss the usage
  // text.
  min_cover << defaults.min_cover;
  const std::string usage = usage_text();
  EXPECT_NE(
      usage.find("  --band N          the raster band (default " + std::to_string(defaults.band) + ")\n"),
      std::string::npos)
      << usage;
  EXPECT_NE(usage.find("  --min-cover F     share of a cell a chart must observe (default " +
                       min_cover.str() + ")\n"),
            std::string::npos)
      << usage;
  // The settings hold 0 for every core, which the usage must show as "all" and not as a number
  // outside 1..1024.
  EXPECT_NE(usage.find("  --threads N       threads of the run, 1..1024 (default " +
                       std::string(defaults.threads == 0 ? "all" : std::to_string(defaults.threads)) + ")\n"),
            std::string::npos)
      << usage;
  // Each option once, each in the lines of the options.
  for (const char* option :
       {"--out FILE ", "--code N ", "--control FILE ", "--append ", "--window C,R,NC,NR ",
        "--date YYYY-MM-DD ", "--field NAME ", "--codes FILE ", "--strict ", "--layer NAME ", "--band N ",
        "--variable NAME ", "--scale S ", "--min-cover F ", "--threads N ", "--help "}) {
    // The line break and two spaces tie the match to the start of a line, so an option mentioned
    // within another's text does not count. The value's name after the option keeps --code N apart
    // from --codes FILE.
    const size_t at = usage.find("\n  " + std::string(option));
    EXPECT_NE(at, std::string::npos) << option;
    // Searching on from at + 1 finds a second entry if there is one. If the first search failed,
    // at + 1 wraps to 0 and this search starts over, so only the check above fails.
    EXPECT_EQ(usage.find("\n  " + std::string(option), at + 1), std::string::npos) << option;
  }
}

// The program as a user runs it: a typo names the nearest option, and the
// values after '=' make the file they ask for.
TEST(ImportOptions, ProgramTakesValuesAfterEqualsAndNamesTheNearest) {
  testing::scratch_dir dir;
  const std::string polar = testing::polar_stereo_wkt();
  testing::write_sigrid_chart(
      dir.file("cap_20100915.shp"), polar,
      {testing::sigrid_polygon("I", "92", testing::box_polygon(polar, 10, 70, 11, 71))});

  testing::run_result r =
      testing::run_import({"--out", "cap.grd", "--cdoe", "60", "cap_20100915.shp"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  // The place stands on the first line and the message on the second, the same two parts the tests
  // above read from the caught error.
  EXPECT_EQ(r.err, "--cdoe\nUnknown option; the nearest is --code; see icecomp-import --help\n");
  EXPECT_FALSE(testing::file_exists(dir.file("cap.grd")));

  // The box alone would need 4 columns, 10 to 11 E; the 8 asked for reach 12 E. The report must
  // show the window given, not one fitted to the chart.
  r = testing::run_import(
      {"--out=cap.grd", "--code=60", "--threads=1", "--window=40,76,8,4", "cap_20100915.shp"},
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "cap.grd: 1 chart imported, 2010-09-15 to 2010-09-15, window 40,76,8,4, code 60\n");
  EXPECT_TRUE(testing::file_exists(dir.file("cap.grd")));
}

}  // namespace
}  // namespace icecomp::import
