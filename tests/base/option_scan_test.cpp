// The shared option scan on a small table of its own: how arguments are
// matched, where values come from, what goes to the program's hooks, the
// nearest option, and the usage line.
#include "base/option_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icecomp {
namespace {

// Each event of the scan as one line.
struct log_target {
  std::vector<std::string> events;
};

using row = option_row<log_target>;

void take(log_target& t, const row& r, std::string_view value) {
  t.events.push_back(std::string(r.name) + "=" + std::string(value));
}

constexpr row kRows[] = {
    {"-i", "FILE", take, "input"},        {"-item", "N", take, "never matched: -i comes first"},
    {"-tsv", "N", take, "cpt"},           {"--net", "FILE", take, "net"},
    {"--netcdf", "FILE", take, "netcdf"}, {"--quiet", "", take, "switch"},
};
constexpr std::string_view kExtra[] = {"--help"};

option_syntax<log_target> syntax(bool short_by_prefix) {
  return {
      .rows = kRows,
      .extra_names = kExtra,
      .short_by_prefix = short_by_prefix,
      .argument_chars = 12,
      .kind_of =
          [](log_target&, std::string_view arg) {
            if (arg == "--help") return argument_kind::stop;
            if (arg == "--") return argument_kind::end_of_options;
            return arg.starts_with("-") ? argument_kind::option : argument_kind::operand;
          },
      .operand = [](log_target& t,
                    std::string_view arg) { t.events.push_back("operand " + std::string(arg)); },
      .unknown =
          [](log_target& t, const unknown_option& u) {
            t.events.push_back("unknown " + std::string(u.argument) + " " + std::string(u.name) +
                               " nearest " + std::string(u.nearest));
          },
      .switch_given_value =
          [](const row& r) { throw std::runtime_error("switch " + std::string(r.name) + " given a value"); },
      .value_missing = [](log_target& t,
                          const row& r) { t.events.push_back("missing " + std::string(r.name)); },
  };
}

std::vector<std::string> scan(const std::vector<std::string>& words, bool short_by_prefix = true) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  log_target t;
  scan_arguments(syntax(short_by_prefix), t, args);
  return t.events;
}

using events = std::vector<std::string>;

TEST(OptionScan, MatchesLongOptionsWholeAndShortOnesByPrefixInTableOrder) {
  EXPECT_EQ(scan({"-input", "a", "-item", "b", "-tsv2", "1", "--net", "n", "--netcdf", "c", "--quiet"}),
            (events{"-i=a", "-i=b", "-tsv=1", "--net=n", "--netcdf=c", "--quiet="}));
  // Matched whole, "-tsv2" is no option.
  EXPECT_EQ(scan({"-tsv2", "1", "-i", "b"}, false),
            (events{"unknown -tsv2 -tsv2 nearest -tsv", "operand 1", "-i=b"}));
}

TEST(OptionScan, ValuesComeNextOrAfterTheFirstEqualsSignOfALongOption) {
  EXPECT_EQ(scan({"--netcdf=a=b", "--net=", "-i", "--netcdf=x"}),
            (events{"--netcdf=a=b", "--net=", "-i=--netcdf=x"}));
  // A short option takes no value after '='; by its prefix "-i=x" is -i.
  EXPECT_EQ(scan({"-i=x", "y"}), (events{"-i=y"}));
  EXPECT_EQ(scan({"-i=x", "y"}, false), (events{"unknown -i=x -i=x nearest -i", "operand y"}));
  // The name is matched on the first 12 characters; the value after '=' is
  // taken whole.
  EXPECT_EQ(scan({"--net=" + std::string(20, 'v')}), (events{"--net=" + std::string(20, 'v')}));
  EXPECT_EQ(scan({"--quiet" + std::string(10, 'x')}),
            (events{"unknown --quietxxxxx --quietxxxxx nearest --quiet"}));
  EXPECT_THROW(scan({"--quiet=1"}), std::runtime_error);
  // An option with a value that is the last argument: the hook, and the end.
  EXPECT_EQ(scan({"x", "--netcdf"}), (events{"operand x", "missing --netcdf"}));
}

TEST(OptionScan, OperandsStopAndTheEndOfOptions) {
  EXPECT_EQ(scan({"a", "--net", "--help", "--help", "b"}), (events{"operand a", "--net=--help"}));
  EXPECT_EQ(scan({"--", "--net", "--help", "-i"}), (events{"operand --net", "operand --help", "operand -i"}));
}

TEST(OptionScan, NearestOptionOfAnUnknownOne) {
  struct {
    const char* arg;
    const char* event;
  } const cases[] = {
      {"--netcfd", "unknown --netcfd --netcfd nearest --netcdf"},
      {"--ne=1", "unknown --ne=1 --ne nearest --net"},       // cut at '=' for both
      {"--hel", "unknown --hel --hel nearest --help"},       // the extra names too
      {"--neep", "unknown --neep --neep nearest --help"},    // of equals, the first: the extra names first
      {"--i", "unknown --i --i nearest --net"},              // two dashes: only the long options
      {"-itme=3", "unknown -itme=3 -itme=3 nearest -item"},  // one dash: the short ones too
  };
  for (const auto& c : cases) EXPECT_EQ(scan({c.arg}, false), (events{c.event})) << c.arg;
  EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
  EXPECT_EQ(edit_distance("", "abc"), 3u);
}

TEST(OptionScan, UsageLineNumbersAndThreadCounts) {
  EXPECT_EQ(usage_line("--band", "N", "the band (default {})", "1", 18),
            "  --band N          the band (default 1)\n");
  EXPECT_EQ(usage_line("--window", "C,R,NC,NR", "first\nsecond", "", 18),
            "  --window C,R,NC,NR  first\n                    second\n");
  EXPECT_EQ(number_text(0.5), "0.5");
  EXPECT_EQ(number_text(1), "1");
  EXPECT_EQ(number_text(0.1), "0.1");
  EXPECT_FALSE(is_thread_count(0));
  EXPECT_TRUE(is_thread_count(1));
  EXPECT_TRUE(is_thread_count(kMostThreads));
  EXPECT_FALSE(is_thread_count(int64_t{kMostThreads} + 1));
  EXPECT_EQ(thread_count_rule(), "The thread count must lie within 1..1024");
  EXPECT_EQ(thread_count_text(0), "all");
  EXPECT_EQ(thread_count_text(8), "8");
}

}  // namespace
}  // namespace icecomp
