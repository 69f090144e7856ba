// Defaults, the option scan, the period check, help/version requests and
// the run log header.
#include "settings/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "files/files.h"
#include "files/run_log.h"
#include "settings/settings_log.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// Every setting the scan can change, in one line.
std::string settings(const run_settings& s) {
  // Joining the settings lets one failed comparison show them all. The names set by long options,
  // such as netcdf_file, are not in the string, so tests of those compare the fields themselves.
  // std::to_string promotes the small integers to int and so prints them as numbers.
  return "i=" + s.control_list + " o=" + s.output_prefix + " y=" + std::to_string(s.period.mm_start) + "," +
         std::to_string(s.period.yy_start) + "," + std::to_string(s.period.mm_end) + "," +
         std::to_string(s.period.yy_end) + " p=" + std::to_string(s.run_log_switch) +
         " tsv=" + std::to_string(s.cpt_switch) + " varsk=" + std::to_string(s.varsk_switch) +
         " 9=" + std::to_string(s.nodata_value) + " threads=" + std::to_string(s.threads);
}

// The default settings with `change` applied.
std::string defaults_with(const std::function<void(run_settings&)>& change) {
  // The expected text starts from a fresh run_settings, so it follows the struct's own defaults. A
  // changed default would move both sides of such a comparison; the Defaults test, which spells
  // the values out, is the one that notices it.
  run_settings s;
  change(s);
  return settings(s);
}

// The result points into `args` and must not be used after it is gone. Passing a temporary is fine
// as long as the views are used up within the same full expression.
std::vector<std::string_view> views(const std::vector<std::string>& args) {
  return {args.begin(), args.end()};
}

std::string scan(const std::vector<std::string>& args) {
  run_settings s;
  auto v = views(args);
  // This calls scan_options directly, so the year check of read_options does not apply: the table
  // below can scan the year 1800, which read_options would refuse. A failed EXPECT here is counted
  // against the calling test, and the settings are still returned.
  EXPECT_EQ(scan_options(s, v), info_request::none);
  return settings(s);
}

TEST(Options, Defaults) {
  const scanned_options o = read_options({});
  EXPECT_EQ(o.request, info_request::none);
  // The defaults are written out as text here, not taken from run_settings, so a change to one of
  // them has to be made in this line too.
  EXPECT_EQ(settings(o.settings),
            "i=ctl_ct.txt o=ct_blended y=1,1901,12,2013 p=0 tsv=0 varsk=0 9=122 threads=0");
  EXPECT_EQ(o.settings.run_log_name, "params.txt");
  EXPECT_TRUE(o.settings.entries.empty());
  EXPECT_EQ(o.settings.nodata().value(), 122);
}

// Only the value 1 switches the run log and the Varsk cells on, only 1 and
// 2 the CPT writers; any other value is taken and leaves them off.
TEST(Options, SwitchesTakeOnlyTheirValues) {
  // The values include one on each side of the accepted ones. 2 tells the switches apart: it
  // leaves the run log and the Varsk cells off but selects the records writer for CPT.
  for (int32_t v : {-1, 0, 1, 2, 3}) {
    run_settings s;
    s.run_log_switch = v;
    s.varsk_switch = v;
    s.cpt_switch = v;
    EXPECT_EQ(s.write_run_log(), v == 1) << v;
    EXPECT_EQ(s.take_varsk(), v == 1) << v;
    EXPECT_EQ(s.cpt(), v == 1   ? cpt_variant::line_buffer
                       : v == 2 ? cpt_variant::records
                                : cpt_variant::none)
        << v;
  }
}

TEST(Options, ScanTable) {
  // 300 characters, 50 more than the scan keeps of a list name; the table expects the first 250.
  const std::string long_name(300, 'n');
  auto none = [](run_settings&) {};
  // The lambdas returned by these helpers are stored in the table and run long after the helper
  // has returned, so [=] copies the arguments; captured references would dangle.
  auto period = [](int32_t m1, int32_t y1, int32_t m2, int32_t y2) {
    return [=](run_settings& d) { d.period = {m1, y1, m2, y2}; };
  };
  // The number is stored as given: -p 2 is kept as 2 although only 1 turns the log on. "-p 1 -p 0"
  // ends at the default, because the later value replaces the earlier one and the default is 0.
  auto run_log = [](int32_t v) { return [=](run_settings& d) { d.run_log_switch = v; }; };
  // A list name keeps its leading blanks, commas and slashes but loses its trailing blanks, unlike
  // the numeric options, whose values are read as list input.
  auto list = [](std::string v) { return [=](run_settings& d) { d.control_list = v; }; };
  // -o takes the next argument whatever it looks like, so "-p" and "--help" become prefixes. In
  // "-o -p 1" the 1 is then left over and skipped, and the run log stays off. An empty prefix is
  // accepted, and -o as the last argument changes nothing.
  auto prefix = [](std::string v) { return [=](run_settings& d) { d.output_prefix = v; }; };
  // One-dash options match by their beginning: "-tsv2" counts as -tsv, but "-ts" is too short to
  // match.
  auto tsv = [](int32_t v) { return [=](run_settings& d) { d.cpt_switch = v; }; };
  // The same rule holds here: "-varskx" is taken, "-var" is not.
  auto varsk = [](int32_t v) { return [=](run_settings& d) { d.varsk_switch = v; }; };
  // The value has to fit 16 bits, and -32768 is the lowest that does. A lone "-" or "--" or an
  // empty argument before "-9x" does not upset the scan, and a trailing -9 without a value keeps
  // the 5 set before it.
  auto nodata = [](int16_t v) { return [=](run_settings& d) { d.nodata_value = v; }; };
  // 1 and 1024 are the two ends of the accepted range; the values just outside are in the table of
  // rejected ones.
  auto threads = [](int32_t v) { return [=](run_settings& d) { d.threads = v; }; };
  // Items left out of -y keep what they held, and a slash ends the list early. ",,6,2000" changes
  // only the end of the default period and gives 1,1901,6,2000. After "1,1950,12,1960" a second
  // "2,1951/" gives 2,1951,12,1960: a repeated -y builds on the earlier one, not on the defaults.
  struct {
    std::vector<std::string> args;
    std::function<void(run_settings&)> expected;
  } cases[] = {
      {{}, none},
      {{"-y", "3,1990,2,1995"}, period(3, 1990, 2, 1995)},
      {{"-y", "3 1990 2 1995"}, period(3, 1990, 2, 1995)},
      {{"-y", "3,1990/"}, period(3, 1990, 12, 2013)},
      {{"-y", ",,6,2000"}, period(1, 1901, 6, 2000)},
      {{"-y", "1,1950,12,1960", "-y", "2,1951/"}, period(2, 1951, 12, 1960)},
      {{"-y", "1,1950,12,1960", "-y"}, period(1, 1950, 12, 1960)},
      {{"-yy", "1,1800,1,1800"}, period(1, 1800, 1, 1800)},
      {{"-9", "-1"}, nodata(-1)},
      {{"-9", "-32768"}, nodata(-32768)},
      {{"-9", "5", "-9"}, nodata(5)},
      {{"-p", "1"}, run_log(1)},
      {{"-p", "2"}, run_log(2)},
      {{"-p", "1", "-p", "0"}, none},
      {{"-pp", "1"}, run_log(1)},
      {{"-x", "5", "-p", "1"}, run_log(1)},
      {{"p", "1", "5", "tsv"}, none},
      {{"-tsv", "2"}, tsv(2)},
      {{"-tsv2", "1"}, tsv(1)},
      {{"-ts", "1"}, none},
      {{"-t", "1"}, none},
      {{"-varsk", "1"}, varsk(1)},
      {{"-varskx", "1"}, varsk(1)},
      {{"-var", "1"}, none},
      {{"-input", "list.txt"}, list("list.txt")},
      {{"-i", "my list.txt"}, list("my list.txt")},
      {{"-i", "  lead/and,trail  "}, list("  lead/and,trail")},
      {{"-i", long_name}, list(std::string(250, 'n'))},
      {{"-i", "a", "-i", "b"}, list("b")},
      {{"-o", "out dir/run 7"}, prefix("out dir/run 7")},
      {{"-o", "-p"}, prefix("-p")},
      {{"-o", "-p", "1"}, prefix("-p")},
      {{"-o", "--help"}, prefix("--help")},
      {{"-o", "'quoted'"}, prefix("'quoted'")},
      {{"-o", ""}, prefix("")},
      {{"-o"}, none},
      {{"", "-", "--", "-9x", "7"}, nodata(7)},
      {{"-help", "-hx", "-"}, none},
      {{"--threads", "4"}, threads(4)},
      {{"--threads", "1", "--threads", "1024"}, threads(1024)},
  };
  // The brackets put around each argument keep empty ones and those with blanks visible in a
  // failure message: {"-o", ""} shows as [-o][].
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(scan(c.args), defaults_with(c.expected)) << joined;
  }
}

TEST(Options, RejectedValuesNameTheOptionAndTheValue) {
  // 300 characters against the 250 quoted in the error, which keeps a very long argument from
  // filling the message.
  const std::string long_value(300, 'x');
  // An option takes one argument as its value. With "-y" "3" "1990" "2" "1995" the list is just
  // "3" and ends before the second item, while the same numbers in one argument are accepted. The
  // error names the option proper, so "-tsv2" is reported as -tsv. Faults are met in argument
  // order: in "-p 1 -tsv y -p z" the y ends the scan before z is looked at.
  struct {
    std::vector<std::string> args;
    std::string where;
    std::string message;
  } cases[] = {
      {{"-y", "3", "1990", "2", "1995"}, "option -y, value '3'", "End of file"},
      {{"-y", "3 1990"}, "option -y, value '3 1990'", "End of file"},
      {{"-9", "40000"}, "option -9, value '40000'", "Integer overflow while reading item 1"},
      {{"-tsv", "x"}, "option -tsv, value 'x'", "Bad integer for item 1 in list input"},
      {{"-tsv2", "1.5"}, "option -tsv, value '1.5'", "Bad integer for item 1 in list input"},
      {{"-p", ""}, "option -p, value ''", "End of file"},
      {{"-varsk", "-"}, "option -varsk, value '-'", "Bad integer for item 1 in list input"},
      {{"-y", "1,1950,x,1960"}, "option -y, value '1,1950,x,1960'", "Bad integer for item 3 in list input"},
      {{"-y", "1 99999999999999999999"},
       "option -y, value '1 99999999999999999999'",
       "Integer overflow while reading item 2"},
      {{"-p", long_value},
       "option -p, value '" + std::string(250, 'x') + "'",
       "Bad integer for item 1 in list input"},
      {{"-p", "1", "-tsv", "y", "-p", "z"}, "option -tsv, value 'y'", "Bad integer for item 1 in list input"},
      // A control character in the value must not break the message's lines.
      {{"-y", "1\n2"}, "option -y, value '1?2'", "Bad integer for item 1 in list input"},
      {{"--netcdf-attr", "history=x"},
       "option --netcdf-attr, value 'history=x'",
       "The attribute 'history' is written by icecomp from the run and cannot be set; give another name"},
      {{"--netcdf-attr", "bad name=x"},
       "option --netcdf-attr, value 'bad name=x'",
       "Not NAME=VALUE with a valid attribute name (a letter, then letters, digits or underscores, at most "
       "256)"},
      {{"--threads", "0"}, "option --threads, value '0'", "The thread count must lie within 1..1024"},
      {{"--threads", "1025"}, "option --threads, value '1025'", "The thread count must lie within 1..1024"},
      {{"--threads", "all"}, "option --threads, value 'all'", "Bad integer for item 1 in list input"},
  };
  for (const auto& c : cases) {
    // These cases go through read_options, the entry the program's settings come from in the other
    // tests, and each fault has to leave it with status 2.
    fatal_error e = expect_fatal([&] { read_options(views(c.args)); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_EQ(e.message(), c.message);
  }
}

// Each --netcdf-attr adds one attribute, in order; the value is the rest
// of the argument, whole, '=' and blanks included. Without --netcdf they
// set nothing, which the scan says.
TEST(Options, NetcdfAttributesAreTakenInOrder) {
  // 400 characters is longer than the 250 kept of a list name, so it shows that attribute values
  // are not cut there.
  const std::string long_value(400, 'v');
  const scanned_options o = read_options(
      views({"--netcdf", "x.nc", "--netcdf-attr", "institution=Ice Group", "--netcdf-attr", "license=a=b c",
             "--netcdf-attr", "references=" + long_value, "--netcdf-attr", "comment="}));
  // ASSERT, not EXPECT: the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(o.settings.netcdf_attributes.size(), 4u);
  EXPECT_EQ(o.settings.netcdf_attributes[0].name, "institution");
  EXPECT_EQ(o.settings.netcdf_attributes[0].value, "Ice Group");
  // The argument was "license=a=b c": the first '=' ends the name and the second belongs to the
  // value.
  EXPECT_EQ(o.settings.netcdf_attributes[1].value, "a=b c");
  EXPECT_EQ(o.settings.netcdf_attributes[2].value, long_value);
  // "comment=" is accepted with an empty value; the name is what has to be valid.
  EXPECT_EQ(o.settings.netcdf_attributes[3].value, "");
  EXPECT_TRUE(o.warnings.empty());
  const scanned_options alone = read_options(views({"--netcdf-attr", "institution=x"}));
  // Comparing the whole vector also checks that there is no second warning.
  EXPECT_EQ(alone.warnings, std::vector<std::string>{"--netcdf-attr sets nothing without --netcdf"});
}

TEST(Options, HelpAndVersionRequests) {
  // The first request met ends the scan. "-h -y x" is help although x is no valid period, and
  // "--version --help" is version. The period check is skipped too: the year 1800 before --version
  // raises no error. A request word that stands as the value of -i or -o is a name and asks for
  // nothing, and "-help" with one dash does not count as -h.
  struct {
    std::vector<std::string> args;
    info_request expected;
  } cases[] = {
      {{"-h"}, info_request::help},
      {{"--help"}, info_request::help},
      {{"--version"}, info_request::version},
      {{"-p", "1", "-h"}, info_request::help},
      {{"-y", "1,1800,1,1800", "--version"}, info_request::version},
      {{"-h", "-y", "x"}, info_request::help},
      {{"--version", "--help"}, info_request::version},
      {{"x", "-h"}, info_request::help},
      {{"-i", "-h"}, info_request::none},
      {{"-o", "--version"}, info_request::none},
      {{"-help"}, info_request::none},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(read_options(views(c.args)).request, c.expected) << joined;
  }
}

TEST(Options, ReadOptionsStartsFromTheDefaults) {
  std::vector<std::string> args = {"-tsv", "1"};
  const scanned_options o = read_options(views(args));
  EXPECT_EQ(o.request, info_request::none);
  // One option given must leave all the other settings in the string at their defaults.
  EXPECT_EQ(settings(o.settings), defaults_with([](run_settings& d) { d.cpt_switch = 1; }));
  // The options name the control list but do not read it; the entries are filled in a later step.
  EXPECT_TRUE(o.settings.entries.empty());
}

TEST(Period, NonEmptyPeriodMustLieWithinTheCounterYears) {
  // Both limits belong to the range: 1850 and 2100 pass, 1849 and 2101 do not, on either side. A
  // period whose start year lies after its end year holds no month and is accepted whatever its
  // years, as with 3000..100.
  struct {
    int32_t yy_start;
    int32_t yy_end;
    bool accepted;
  } cases[] = {
      {1901, 2020, true},  {1901, 1901, true},  {2020, 2020, true},  {1900, 1950, true},
      {1950, 2021, true},  {1850, 2100, true},  {1850, 1850, true},  {2100, 2100, true},
      {1849, 1950, false}, {1950, 2101, false}, {1849, 1849, false}, {2101, 2101, false},
      {-5, 3000, false},   {1990, 1989, true},  {3000, 100, true},   {2101, 1849, true},
  };
  for (const auto& c : cases) {
    // The case sets the years alone; the months stay as composite_period starts them.
    composite_period p;
    p.yy_start = c.yy_start;
    p.yy_end = c.yy_end;
    if (c.accepted) {
      EXPECT_NO_THROW(check_period(p)) << c.yy_start << ".." << c.yy_end;
      // An accepted period has no error to inspect, so the checks below are for refused ones.
      continue;
    }
    fatal_error e = expect_fatal([&] { check_period(p); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "option -y");
    EXPECT_EQ(e.message(), "Years of the composite period must lie within 1850..2100");
  }
}

TEST(Period, CheckedByReadOptions) {
  std::vector<std::string> args = {"-p", "1", "-y", "1,1849,12,1950"};
  fatal_error e = expect_fatal([&] { read_options(views(args)); });
  // The value was read without trouble and failed the later check of the years, so `where` names
  // the option without its value, unlike the errors for unreadable values.
  EXPECT_EQ(e.where(), "option -y");
}

TEST(RunLog, HeaderLines) {
  // Each number is set right-aligned in five columns with no blank added between them. 122 becomes
  // "  122"; 99999 and -9999 fill their fields and run together as "99999-9999". A number that
  // needs six characters, such as -32768 or 100000, is shown as five asterisks.
  struct {
    int16_t nodata;
    int32_t mm_start, yy_start, mm_end, yy_end;
    const char* line1;
    const char* line2;
  } cases[] = {
      {122, 1, 1901, 12, 2013, " nodata_val:  122",
       " mm_start, yy_start, mm_end, yy_end:    1 1901   12 2013"},
      {-7, 3, 1950, 2, 1951, " nodata_val:   -7", " mm_start, yy_start, mm_end, yy_end:    3 1950    2 1951"},
      {-9999, -1, 0, 99999, -9999, " nodata_val:-9999",
       " mm_start, yy_start, mm_end, yy_end:   -1    099999-9999"},
      {-32768, -10000, 100000, 12, 2013, " nodata_val:*****",
       " mm_start, yy_start, mm_end, yy_end:**********   12 2013"},
      {32767, 1, 1901, 12, 2013, " nodata_val:32767",
       " mm_start, yy_start, mm_end, yy_end:    1 1901   12 2013"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(header_line1(missing_code(c.nodata)), c.line1);
    // The braces follow the order of composite_period, which is month, year, month, year as in the
    // value of -y.
    EXPECT_EQ(header_line2({c.mm_start, c.yy_start, c.mm_end, c.yy_end}), c.line2);
  }
}

// The header as the run writes it: the settings of read_options, their
// lines from settings_log, through a run log on a file that replaces an
// older, longer one.
TEST(RunLog, HeaderFromTheOptionsReplacesTheFile) {
  scratch_dir dir;
  const std::string name = dir.file("params.txt");
  // 5000 bytes are far more than the two header lines, so remains of the old content would show in
  // the comparison at the end.
  write_file(name, std::string(5000, 'x'));
  std::vector<std::string> args = {"-9", "-32768", "-y", "3,1990,2,1995", "-p", "1"};
  const scanned_options o = read_options(views(args));
  ASSERT_TRUE(o.settings.write_run_log());
  out_file file;
  file.open(name, "run log");
  // The log writes through `file`, which is opened first and has to stay open, and alive, while
  // lines are added.
  run_log log(file);
  ASSERT_TRUE(log.on());
  log.line(header_line1(o.settings.nodata()));
  log.line(header_line2(o.settings.period));
  // Closed before the file is read back, so that the comparison sees the finished content.
  file.close();
  // The header functions return text without a line end; the CR LF after each line comes from the
  // log. The code -32768 needs six characters and prints as asterisks.
  EXPECT_EQ(read_file(name),
            " nodata_val:*****\r\n"
            " mm_start, yy_start, mm_end, yy_end:    3 1990    2 1995\r\n");
}

TEST(RunLog, MissingFolderIsReported) {
  scratch_dir dir;
  const std::string name = dir.file("no/such/params.txt");
  out_file file;
  // Opening does not create the missing folders. The second argument of open comes back as where()
  // of the error, so it should tell the user which file is meant.
  fatal_error e = expect_fatal([&] { file.open(name, "run log"); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "run log");
  EXPECT_EQ(e.message(), "File '" + name + "' does not exist");
}

}  // namespace
}  // namespace icecomp

namespace icecomp {
namespace {

TEST(RegionOptions, TakeTheirNames) {
  // All four region options are given together: the mask is there for the three that need it, and
  // --region-series makes use of the mask, so no warning is due.
  const std::vector<std::string> args = {
      "--regions",       "masks/arctic.tif", "--regions-names", "names.txt",
      "--regions-field", "REGION",           "--region-series", "r.csv"};
  const std::vector<std::string_view> v(args.begin(), args.end());
  const scanned_options o = read_options(v);
  EXPECT_EQ(o.settings.regions_file, "masks/arctic.tif");
  EXPECT_EQ(o.settings.regions_names_file, "names.txt");
  EXPECT_EQ(o.settings.regions_field, "REGION");
  EXPECT_EQ(o.settings.region_series_file, "r.csv");
  EXPECT_TRUE(o.warnings.empty());
}

TEST(RegionOptions, OptionsThatNeedAMaskAreRefusedWithoutOne) {
  for (const char* option : {"--region-series", "--regions-names", "--regions-field"}) {
    // Each option gets a usable value, so the missing mask is all that can be refused. The error
    // therefore names the option without its value.
    const std::vector<std::string> args = {option, "x"};
    const std::vector<std::string_view> v(args.begin(), args.end());
    const fatal_error e = testing::expect_fatal([&] { read_options(v); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), std::string("option ") + option);
    EXPECT_EQ(e.message(), "It needs a region mask; give one with --regions FILE");
  }
}

TEST(RegionOptions, AMaskNoOutputTakesIsWarnedAbout) {
  const std::vector<std::string> args = {"--regions", "m.tif"};
  const std::vector<std::string_view> v(args.begin(), args.end());
  // An unused mask is a warning and the scan goes on, while an option that lacks its mask ends the
  // run.
  const scanned_options o = read_options(v);
  // ASSERT keeps the next line from indexing an empty vector.
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_EQ(o.warnings[0],
            "--regions is used by --region-series and --netcdf only; no output takes the mask");
}

}  // namespace
}  // namespace icecomp
