#include "output/write_src_stat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/source_counts.h"
#include "base/source_table.h"
#include "files/files.h"
#include "files/run_log.h"
#include "output_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::read_file;
using testing::scratch_dir;
using testing::split_crlf;

// The report reads only the counts and the period.
struct stat_pieces {
  composite_period period;
  std::unique_ptr<source_counts> counts = testing::make_counts();
};

std::unique_ptr<stat_pieces> stat_state(int32_t yy_start, int32_t yy_end) {
  auto s = std::make_unique<stat_pieces>();
  s->period = testing::whole_years(yy_start, yy_end);
  return s;
}

// Runs the report into a fresh run log and returns its lines.
std::vector<std::string> report(const stat_pieces& s, const scratch_dir& dir, std::string* bytes = nullptr) {
  out_file file;
  file.open(dir.file("params.txt"), "run log");
  run_log log(file);
  write_src_stat(log, *s.counts, s.period);
  file.close();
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

TEST(WriteSrcStat, ALogWithoutAFileKeepsNothing) {
  auto s = stat_state(1901, 2013);
  s->counts->add(40, 1950, 7);
  run_log off;
  write_src_stat(off, *s->counts, s->period);
  EXPECT_FALSE(off.on());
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
  s->counts->add(40, 1950, 7);  // AARI
  s->counts->add(40, 1951, 5);
  s->counts->add(50, 1901, 1);  // CIS, first decade
  s->counts->add(60, 2011, 2);  // NIC, last decade
  s->counts->add(60, 2020, 3);
  s->counts->add(90, 1955, 999999999);   // Varsk: the widest count that fits
  s->counts->add(80, 1960, 1000000000);  // NAVO: one digit too many
  s->counts->add(10, 1970, 2147483647);  // DMI: the sum leaves 32 bits
  s->counts->add(10, 1971, 2147483647);
  s->counts->add(20, 1980, -5);  // JMA: a negative count keeps its sign
  // Codes outside the nine columns are counted but not reported.
  s->counts->add(5, 1950, 100);
  s->counts->add(100, 1950, 100);
  s->counts->add(0, 1950, 100);
  s->counts->add(200, 1950, 100);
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
  // Column k counts k + 1 under its service's code.
  std::vector<long long> expected;
  for (size_t k = 0; k < kDataSources.size(); ++k) {
    s->counts->add(kDataSources[k].code, 1901, int64_t(k) + 1);
    expected.push_back((long long)(k) + 1);
  }
  s->counts->add(kMixedSourceCode, 1901, 1000);  // the mixed code has no column
  const std::vector<std::string> lines = report(*s, dir);
  ASSERT_EQ(lines.size(), 136u);
  EXPECT_EQ(lines[16], counts_line("     1901;", expected));
  EXPECT_EQ(lines[4], counts_line("1901-1910;", expected));
}

// Each decade line sums exactly its ten years and each year line its one
// year: a count in the year just before or just after must not leak in.
// The counts fit nine digits, so a wrong sum shows as a wrong number.
TEST(WriteSrcStat, DecadeAndYearLinesSumOnlyTheirOwnYears) {
  scratch_dir dir;
  auto s = stat_state(1901, 2020);
  s->counts->add(40, 1910, 300000000);  // last year of 1901-1910
  s->counts->add(40, 1911, 20000000);   // first year of 1911-1920
  s->counts->add(40, 1920, 1000000);    // last year of 1911-1920
  s->counts->add(40, 1921, 50000);      // first year of 1921-1930
  s->counts->add(50, 1949, 7);          // the year before 1950
  s->counts->add(50, 1950, 3);
  s->counts->add(50, 2011, 11);  // the last decade, whose next year has no counts
  s->counts->add(50, 2020, 13);
  const std::vector<std::string> lines = report(*s, dir);
  ASSERT_EQ(lines.size(), 136u);
  auto aari = [](long long n) { return std::vector<long long>{n, 0, 0, 0, 0, 0, 0, 0, 0}; };
  auto cis = [](long long n) { return std::vector<long long>{0, n, 0, 0, 0, 0, 0, 0, 0}; };
  EXPECT_EQ(lines[4], counts_line("1901-1910;", aari(300000000)));
  EXPECT_EQ(lines[5], counts_line("1911-1920;", aari(21000000)));
  EXPECT_EQ(lines[6], counts_line("1921-1930;", aari(50000)));
  EXPECT_EQ(lines[8], counts_line("1941-1950;", cis(10)));
  EXPECT_EQ(lines[15], counts_line("2011-2020;", cis(24)));
  auto year_line = [&](int32_t y) { return lines[16 + size_t(y - 1901)]; };
  EXPECT_EQ(year_line(1910), counts_line("     1910;", aari(300000000)));
  EXPECT_EQ(year_line(1911), counts_line("     1911;", aari(20000000)));
  EXPECT_EQ(year_line(1912), counts_line("     1912;", aari(0)));
  EXPECT_EQ(year_line(1921), counts_line("     1921;", aari(50000)));
  EXPECT_EQ(year_line(1949), counts_line("     1949;", cis(7)));
  EXPECT_EQ(year_line(1950), counts_line("     1950;", cis(3)));
  EXPECT_EQ(year_line(1951), counts_line("     1951;", cis(0)));
  EXPECT_EQ(year_line(2020), counts_line("     2020;", cis(13)));
}

// A period that reaches past 1901..2020 widens the table to its years: the
// year lines run from the earlier of 1901 and its first year to the later of
// 2020 and its last, and the decades (1901 + 10k) that touch them follow.
TEST(WriteSrcStat, TableWidensToAPeriodPastTheFixedYears) {
  struct widened_case {
    int32_t yy_start, yy_end;
    const char* first_decade;
    const char* last_decade;
    size_t decades;
    int32_t first_year, last_year;
  };
  const widened_case cases[] = {
      {1850, 1950, "1841-1850;", "2011-2020;", 18, 1850, 2020},
      {2020, 2026, "1901-1910;", "2021-2030;", 13, 1901, 2026},
      {1850, 2100, "1841-1850;", "2091-2100;", 26, 1850, 2100},
      {1895, 1895, "1891-1900;", "2011-2020;", 13, 1895, 2020},
      {1900, 2021, "1891-1900;", "2021-2030;", 14, 1900, 2021},
      {1960, 1970, "1901-1910;", "2011-2020;", 12, 1901, 2020},
  };
  for (const widened_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.yy_start) + ".." + std::to_string(c.yy_end));
    scratch_dir dir;
    auto s = stat_state(c.yy_start, c.yy_end);
    const std::vector<std::string> lines = report(*s, dir);
    const size_t years = size_t(c.last_year - c.first_year + 1);
    ASSERT_EQ(lines.size(), 4 + c.decades + years);
    EXPECT_EQ(lines[3].substr(0, 10), std::to_string(c.yy_start) + "-" + std::to_string(c.yy_end) + ";");
    EXPECT_EQ(lines[4].substr(0, 10), c.first_decade);
    EXPECT_EQ(lines[3 + c.decades].substr(0, 10), c.last_decade);
    for (size_t k = 0; k < years; ++k) {
      EXPECT_EQ(lines[4 + c.decades + k].substr(0, 10),
                "     " + std::to_string(c.first_year + int32_t(k)) + ";");
    }
    for (size_t k = 3; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 100u) << "line " << k + 1;
  }
}

// The widened table's decade lines sum only the years inside the table, and
// the period line all of them: a count of 2027 lies outside a table that
// ends in 2026 and shows nowhere.
TEST(WriteSrcStat, WidenedDecadesSumTheirYearsInsideTheTable) {
  auto aari = [](long long n) { return std::vector<long long>{n, 0, 0, 0, 0, 0, 0, 0, 0}; };
  {
    scratch_dir dir;
    auto s = stat_state(1850, 2100);
    const std::pair<int32_t, int64_t> counts[] = {{1850, 1},  {1851, 2},  {1900, 4},  {1901, 8},
                                                  {2020, 16}, {2021, 32}, {2026, 64}, {2100, 128}};
    for (const auto& [year, n] : counts) s->counts->add(40, year, n);
    const std::vector<std::string> lines = report(*s, dir);
    ASSERT_EQ(lines.size(), 281u);
    EXPECT_EQ(lines[3], counts_line("1850-2100;", aari(255)));
    auto decade = [&](int32_t y0) { return lines[4 + size_t((y0 - 1841) / 10)]; };
    EXPECT_EQ(decade(1841), counts_line("1841-1850;", aari(1)));
    EXPECT_EQ(decade(1851), counts_line("1851-1860;", aari(2)));
    EXPECT_EQ(decade(1891), counts_line("1891-1900;", aari(4)));
    EXPECT_EQ(decade(1901), counts_line("1901-1910;", aari(8)));
    EXPECT_EQ(decade(2011), counts_line("2011-2020;", aari(16)));
    EXPECT_EQ(decade(2021), counts_line("2021-2030;", aari(96)));
    EXPECT_EQ(decade(2091), counts_line("2091-2100;", aari(128)));
    auto year_line = [&](int32_t y) { return lines[30 + size_t(y - 1850)]; };
    EXPECT_EQ(year_line(1850), counts_line("     1850;", aari(1)));
    EXPECT_EQ(year_line(1900), counts_line("     1900;", aari(4)));
    EXPECT_EQ(year_line(2026), counts_line("     2026;", aari(64)));
    EXPECT_EQ(year_line(2100), counts_line("     2100;", aari(128)));
  }
  {
    scratch_dir dir;
    auto s = stat_state(2020, 2026);
    s->counts->add(50, 2021, 3);
    s->counts->add(50, 2026, 5);
    s->counts->add(50, 2027, 1000);  // past the table
    s->counts->add(50, 1901, 7);
    const std::vector<std::string> lines = report(*s, dir);
    ASSERT_EQ(lines.size(), 143u);
    auto cis = [](long long n) { return std::vector<long long>{0, n, 0, 0, 0, 0, 0, 0, 0}; };
    EXPECT_EQ(lines[3], counts_line("2020-2026;", cis(15)));
    EXPECT_EQ(lines[4], counts_line("1901-1910;", cis(7)));
    EXPECT_EQ(lines[16], counts_line("2021-2030;", cis(8)));
    EXPECT_EQ(lines[17], counts_line("     1901;", cis(7)));
    EXPECT_EQ(lines[142], counts_line("     2026;", cis(5)));
  }
}

// Counts past 2^31 (a year of many full-grid records) are kept whole: a
// 32-bit count would wrap them to a small number that fits the field.
TEST(WriteSrcStat, CountsPast32BitsShowAsAsterisks) {
  scratch_dir dir;
  auto s = stat_state(1901, 2020);
  const int64_t past_32_bits = (int64_t{1} << 32) + 7;
  s->counts->add(40, 1950, past_32_bits);
  s->counts->add(50, 1960, int64_t{1} << 31);
  s->counts->add(50, 1961, int64_t{1} << 31);
  s->counts->add(50, 1962, 999999999);  // the widest count the field holds
  EXPECT_EQ(s->counts->at(40, 1950), past_32_bits);
  EXPECT_EQ(s->counts->sum(50, 1901, 2020), (int64_t{1} << 32) + 999999999);
  const std::vector<std::string> lines = report(*s, dir);
  ASSERT_EQ(lines.size(), 136u);
  auto line_of = [](const std::string& first, long long aari, long long cis) {
    return counts_line(first, {aari, cis, 0, 0, 0, 0, 0, 0, 0});
  };
  EXPECT_EQ(lines[3], line_of("1901-2020;", past_32_bits, (1ll << 32) + 999999999));
  EXPECT_EQ(lines[3].substr(10, 20), "*********;*********;");
  EXPECT_EQ(lines[16 + 49], line_of("     1950;", past_32_bits, 0));
  EXPECT_EQ(lines[16 + 59], line_of("     1960;", 0, 1ll << 31));
  EXPECT_EQ(lines[16 + 61], line_of("     1962;", 0, 999999999));
  EXPECT_EQ(lines[16 + 61].substr(10, 20), "        0;999999999;");
}

}  // namespace
}  // namespace icecomp
