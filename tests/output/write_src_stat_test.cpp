#include "output/write_src_stat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "output_state.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::read_file;
using testing::scratch_dir;
using testing::split_crlf;

// A run state without a store: the report reads only the counters.
std::unique_ptr<data_def> stat_state(int32_t yy_start, int32_t yy_end) {
  auto s = std::make_unique<data_def>(-1);
  s->key_params = 1;
  s->mm_start = 1;
  s->yy_start = yy_start;
  s->mm_end = 12;
  s->yy_end = yy_end;
  s->src = kSourceCodes;
  return s;
}

// Runs the report into a fresh run log and returns its lines.
std::vector<std::string> report(data_def& s, const scratch_dir& dir, std::string* bytes = nullptr) {
  s.unit_params.open(dir.file("params.txt"), "run log");
  write_src_stat(s);
  s.unit_params.close();
  const std::string text = read_file(dir.file("params.txt"));
  if (bytes) *bytes = text;
  return split_crlf(text);
}

// A line of nine count fields after its first field, formatted anew.
std::string counts_line(const std::string& first, const std::vector<long long>& counts) {
  std::string line = first;
  for (long long n : counts) {
    char field[32];
    std::snprintf(field, sizeof field, "%9lld;", n);
    line += std::string(field).size() == 10 ? field : "*********;";
  }
  return line;
}

TEST(WriteSrcStat, WritesNothingUnlessTheRunLogIsOn) {
  for (int key : {0, 2, -1}) {
    scratch_dir dir;
    auto s = stat_state(1901, 2013);
    s->key_params = key;
    s->src_counter.add(40, 1950, 7);
    EXPECT_TRUE(report(*s, dir).empty()) << "key_params " << key;
  }
}

TEST(WriteSrcStat, FixedLinesAndLayout) {
  scratch_dir dir;
  auto s = stat_state(1901, 2013);
  std::string bytes;
  const std::vector<std::string> lines = report(*s, dir, &bytes);
  ASSERT_EQ(lines.size(), 136u);
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], " Summary statistics by data source:");
  EXPECT_EQ(lines[1],
            "   Source;     AARI;      CIS;      NIC;     BSIM;      DMI;      JMA;      JIC;     NAVO;    "
            "Varsk;");
  EXPECT_EQ(lines[2],
            "     Code;      40;      50;      60;      30;      10;      20;      70;      80;      90;");
  EXPECT_EQ(lines[3], counts_line("1901-2013;", std::vector<long long>(9, 0)));
  EXPECT_EQ(lines[4], counts_line("1901-1910;", std::vector<long long>(9, 0)));
  EXPECT_EQ(lines[15], counts_line("2011-2020;", std::vector<long long>(9, 0)));
  EXPECT_EQ(lines[16], counts_line("     1901;", std::vector<long long>(9, 0)));
  EXPECT_EQ(lines[135], counts_line("     2020;", std::vector<long long>(9, 0)));
  const std::vector<size_t> lengths = {35, 100, 91};
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].size(), k < 3 ? lengths[k] : 100u) << "line " << k + 1;
    if (k > 0) {
      EXPECT_EQ(lines[k].back(), ';') << "line " << k + 1;
    }
  }
  for (int d = 0; d < 12; ++d) {
    char span[16];
    std::snprintf(span, sizeof span, "%d-%d;", 1901 + 10 * d, 1910 + 10 * d);
    EXPECT_EQ(lines[4 + size_t(d)].substr(0, 10), span);
  }
  for (int y = 1901; y <= 2020; ++y) {
    EXPECT_EQ(lines[16 + size_t(y - 1901)].substr(0, 10), "     " + std::to_string(y) + ";");
  }
}

TEST(WriteSrcStat, CountsByColumnDecadeAndTotal) {
  scratch_dir dir;
  auto s = stat_state(1950, 1951);
  s->src_counter.add(40, 1950, 7);  // AARI
  s->src_counter.add(40, 1951, 5);
  s->src_counter.add(50, 1901, 1);  // CIS, first decade
  s->src_counter.add(60, 2011, 2);  // NIC, last decade
  s->src_counter.add(60, 2020, 3);
  s->src_counter.add(90, 1955, 999999999);   // Varsk: the widest count that fits
  s->src_counter.add(80, 1960, 1000000000);  // NAVO: one digit too many
  s->src_counter.add(10, 1970, 2147483647);  // DMI: the sum leaves 32 bits
  s->src_counter.add(10, 1971, 2147483647);
  s->src_counter.add(20, 1980, -5);  // JMA: a negative count keeps its sign
  // Codes outside the nine columns are counted but not reported.
  s->src_counter.add(5, 1950, 100);
  s->src_counter.add(100, 1950, 100);
  s->src_counter.add(0, 1950, 100);
  s->src_counter.add(200, 1950, 100);
  const std::vector<std::string> lines = report(*s, dir);
  ASSERT_EQ(lines.size(), 136u);
  const long long kTooWide = 10000000000LL;  // prints as asterisks
  //                                AARI CIS NIC BSIM DMI  JMA JIC NAVO  Varsk
  EXPECT_EQ(lines[3], counts_line("1950-1951;", {12, 1, 5, 0, kTooWide, -5, 0, kTooWide, 999999999}));
  EXPECT_EQ(lines[4], counts_line("1901-1910;", {0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(lines[9], counts_line("1951-1960;", {5, 0, 0, 0, 0, 0, 0, kTooWide, 999999999}));
  EXPECT_EQ(lines[10], counts_line("1961-1970;", {0, 0, 0, 0, 2147483647, 0, 0, 0, 0}));
  EXPECT_EQ(lines[11], counts_line("1971-1980;", {0, 0, 0, 0, 2147483647, -5, 0, 0, 0}));
  EXPECT_EQ(lines[15], counts_line("2011-2020;", {0, 0, 5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(lines[16 + 49], counts_line("     1950;", {7, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(lines[16 + 59], counts_line("     1960;", {0, 0, 0, 0, 0, 0, 0, kTooWide, 0}));
  EXPECT_EQ(lines[16 + 59].substr(80, 10), "*********;");
  EXPECT_EQ(lines[135], counts_line("     2020;", {0, 0, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(WriteSrcStat, PeriodLineYears) {
  const std::vector<std::pair<std::array<int32_t, 2>, std::string>> cases = {
      {{1901, 2013}, "1901-2013;"},  {{1960, 1960}, "1960-1960;"}, {{12345, 2000}, "****-2000;"},
      {{-999, -1000}, "-999-****;"}, {{1, 99}, "   1-  99;"},
  };
  for (const auto& [period, start] : cases) {
    scratch_dir dir;
    auto s = stat_state(period[0], period[1]);
    const std::vector<std::string> lines = report(*s, dir);
    ASSERT_EQ(lines.size(), 136u);
    EXPECT_EQ(lines[3].substr(0, 10), start);
  }
}

TEST(WriteSrcStat, ColumnsFollowTheSourceTable) {
  scratch_dir dir;
  auto s = stat_state(1901, 1901);
  s->src[1] = 7;     // the AARI column reads code 7 now
  s->src[9] = -100;  // a code the counter table has no place for reads 0
  s->src_counter.add(7, 1901, 4);
  s->src_counter.add(40, 1901, 9);
  const std::vector<std::string> lines = report(*s, dir);
  ASSERT_EQ(lines.size(), 136u);
  EXPECT_EQ(lines[2],
            "     Code;       7;      50;      60;      30;      10;      20;      70;      80;    -100;");
  EXPECT_EQ(lines[16], counts_line("     1901;", {4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace icecomp
