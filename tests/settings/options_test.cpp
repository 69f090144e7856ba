// Defaults, the option scan, the period check, help/version requests and
// the run log header.
#include "settings/init_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// Every setting the scan can change, in one line.
std::string settings(const data_def& s) {
  return "i=" + s.fn_ctl_list + " o=" + s.fn_dat + " y=" + std::to_string(s.mm_start) + "," +
         std::to_string(s.yy_start) + "," + std::to_string(s.mm_end) + "," + std::to_string(s.yy_end) +
         " p=" + std::to_string(s.key_params) + " tsv=" + std::to_string(s.key_tsv) +
         " varsk=" + std::to_string(s.key_varsk) + " 9=" + std::to_string(s.nodata);
}

// The settings of assign_defaults with `change` applied.
std::string defaults_with(const std::function<void(data_def&)>& change) {
  data_def s(-1);
  assign_defaults(s);
  change(s);
  return settings(s);
}

std::vector<std::string_view> views(const std::vector<std::string>& args) {
  return {args.begin(), args.end()};
}

std::string scan(const std::vector<std::string>& args) {
  data_def s(-1);
  assign_defaults(s);
  auto v = views(args);
  EXPECT_EQ(scan_options(s, v), info_request::none);
  return settings(s);
}

TEST(Options, Defaults) {
  data_def s(-1);
  s.fn_ctl_num = 9;
  s.src.fill(-1);
  s.nodata = 1;
  assign_defaults(s);
  EXPECT_EQ(settings(s), "i=ctl_ct.txt o=ct_blended y=1,1901,12,2013 p=0 tsv=0 varsk=0 9=122");
  EXPECT_EQ(s.fn_params, "params.txt");
  EXPECT_EQ(s.fn_ctl_num, 0);
  EXPECT_EQ(s.src, kSourceCodes);
}

TEST(Options, ScanTable) {
  const std::string long_name(300, 'n');
  auto none = [](data_def&) {};
  auto period = [](int32_t m1, int32_t y1, int32_t m2, int32_t y2) {
    return [=](data_def& d) {
      d.mm_start = m1;
      d.yy_start = y1;
      d.mm_end = m2;
      d.yy_end = y2;
    };
  };
  auto run_log = [](int32_t v) { return [=](data_def& d) { d.key_params = v; }; };
  auto list = [](std::string v) { return [=](data_def& d) { d.fn_ctl_list = v; }; };
  auto prefix = [](std::string v) { return [=](data_def& d) { d.fn_dat = v; }; };
  auto tsv = [](int32_t v) { return [=](data_def& d) { d.key_tsv = v; }; };
  auto varsk = [](int32_t v) { return [=](data_def& d) { d.key_varsk = v; }; };
  auto nodata = [](int16_t v) { return [=](data_def& d) { d.nodata = v; }; };
  struct {
    std::vector<std::string> args;
    std::function<void(data_def&)> expected;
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
      {{"-help", "-hx", "--versions", "-"}, none},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(scan(c.args), defaults_with(c.expected)) << joined;
  }
}

TEST(Options, RejectedValuesNameTheOptionAndTheValue) {
  const std::string long_value(300, 'x');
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
  };
  for (const auto& c : cases) {
    data_def s(-1);
    fatal_error e = expect_fatal([&] { init_params(s, views(c.args)); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_FALSE(s.unit_params.is_open());
  }
}

TEST(Options, HelpAndVersionRequests) {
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
      {{"--help=1"}, info_request::none},
  };
  for (const auto& c : cases) {
    data_def s(-1);
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(init_params(s, views(c.args)), c.expected) << joined;
    EXPECT_FALSE(s.unit_params.is_open()) << joined;
  }
}

TEST(Options, InitParamsAssignsDefaultsFirst) {
  data_def s(-1);
  s.fn_ctl_num = 3;
  s.key_tsv = 9;
  std::vector<std::string> args = {"-tsv", "1"};
  EXPECT_EQ(init_params(s, views(args)), info_request::none);
  EXPECT_EQ(settings(s), defaults_with([](data_def& d) { d.key_tsv = 1; }));
  EXPECT_EQ(s.fn_ctl_num, 0);
  EXPECT_EQ(s.src, kSourceCodes);
  EXPECT_FALSE(s.unit_params.is_open());
}

TEST(Period, NonEmptyPeriodMustLieWithinTheCounterYears) {
  struct {
    int32_t yy_start;
    int32_t yy_end;
    bool accepted;
  } cases[] = {
      {1901, 2020, true},  {1901, 1901, true},  {2020, 2020, true},  {1900, 1950, false},
      {1950, 2021, false}, {1900, 1900, false}, {2021, 2021, false}, {-5, 3000, false},
      {1990, 1989, true},  {3000, 100, true},   {2021, 1900, true},
  };
  for (const auto& c : cases) {
    data_def s(-1);
    assign_defaults(s);
    s.yy_start = c.yy_start;
    s.yy_end = c.yy_end;
    if (c.accepted) {
      EXPECT_NO_THROW(check_period(s)) << c.yy_start << ".." << c.yy_end;
      continue;
    }
    fatal_error e = expect_fatal([&] { check_period(s); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "option -y");
    EXPECT_EQ(e.message(), "Years of the composite period must lie within 1901..2020");
  }
}

TEST(Period, CheckedBeforeTheRunLogOpens) {
  data_def s(-1);
  std::vector<std::string> args = {"-p", "1", "-y", "1,1900,12,1950"};
  fatal_error e = expect_fatal([&] { init_params(s, views(args)); });
  EXPECT_EQ(e.where(), "option -y");
  EXPECT_FALSE(s.unit_params.is_open());
}

TEST(RunLog, HeaderLines) {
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
    data_def s(-1);
    s.nodata = c.nodata;
    s.mm_start = c.mm_start;
    s.yy_start = c.yy_start;
    s.mm_end = c.mm_end;
    s.yy_end = c.yy_end;
    EXPECT_EQ(header_line1(s), c.line1);
    EXPECT_EQ(header_line2(s), c.line2);
  }
}

TEST(RunLog, OpeningReplacesTheFileWithTheHeader) {
  scratch_dir dir;
  data_def s(-1);
  assign_defaults(s);
  s.fn_params = dir.file("params.txt");
  write_file(s.fn_params, std::string(5000, 'x'));
  std::vector<std::string> args = {"-9", "-32768", "-y", "3,1990,2,1995"};
  scan_options(s, views(args));
  open_run_log(s);
  ASSERT_TRUE(s.unit_params.is_open());
  s.unit_params.close();
  EXPECT_EQ(read_file(s.fn_params),
            " nodata_val:*****\r\n"
            " mm_start, yy_start, mm_end, yy_end:    3 1990    2 1995\r\n");
}

TEST(RunLog, MissingFolderIsReported) {
  scratch_dir dir;
  data_def s(-1);
  assign_defaults(s);
  s.fn_params = dir.file("no/such/params.txt");
  fatal_error e = expect_fatal([&] { open_run_log(s); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "run log");
  EXPECT_EQ(e.message(), "File '" + s.fn_params + "' does not exist");
}

}  // namespace
}  // namespace icecomp
