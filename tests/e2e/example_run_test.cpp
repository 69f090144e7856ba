// The generator's example set through the real executable, checked against
// an independent reading of the generated files: counts per cell and month,
// sources, the archive's fill, the statistics and the CPT read-back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::read_file;
using testing::run_program;
using testing::scratch_dir;

constexpr int kFirstYear = 1971;
constexpr int kLastYear = 1972;
constexpr int kMonthsInRun = 12 * (kLastYear - kFirstYear + 1);
constexpr size_t kMonthRecord = 12 + 180 * 1442;
constexpr int kCells = 1440 * 180;

struct entry {
  std::string name;
  int col0, row0, ncol, nrow, code, first, last;
};

// The generator writes simple entry lines: a name (quoted or not), seven
// numbers separated by blanks or commas, maybe a note after them.
std::vector<entry> parse_list(const std::string& text) {
  std::vector<entry> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line.find_first_not_of(' ') == std::string::npos) continue;
    for (char& c : line) {
      if (c == ',' || c == '\'' || c == '"') c = ' ';
    }
    std::istringstream fields(line);
    entry e;
    fields >> e.name >> e.col0 >> e.row0 >> e.ncol >> e.nrow >> e.code >> e.first >> e.last;
    EXPECT_TRUE(fields) << line;
    entries.push_back(e);
  }
  return entries;
}

// Observations per cell of each month of the run, and per source code.
struct expected_counts {
  std::vector<int> count = std::vector<int>(static_cast<size_t>(kMonthsInRun) * kCells, 0);
  std::map<int, long> by_code;
  int& at(int year, int month, int cell) {
    return count[static_cast<size_t>(((year - kFirstYear) * 12 + month - 1)) * kCells + cell];
  }
};

void count_regional_file(const std::string& dir, const entry& e, expected_counts& out) {
  const std::string bytes = read_file(dir + "/" + e.name);
  const size_t record = 12 + static_cast<size_t>(e.ncol + 2) * e.nrow;
  for (size_t at = 0; at + record <= bytes.size(); at += record) {
    const int month = std::stoi(bytes.substr(at + 3, 2));
    const int year = std::stoi(bytes.substr(at + 6, 4));
    if (year < kFirstYear || year > kLastYear || year < e.first || year > e.last) continue;
    for (int r = 0; r < e.nrow; ++r) {
      const int row = e.row0 + r + 1;
      if (row > 180) break;
      for (int c = 0; c < e.ncol; ++c) {
        const int v = static_cast<signed char>(bytes[at + 12 + static_cast<size_t>(r) * (e.ncol + 2) + c]);
        if (v < 0 || v > 110 || v == 122) continue;
        int col = e.col0 + c + 1;
        if (col > 1440) col -= 1440;
        ++out.at(year, month, (row - 1) * 1440 + col - 1);
        ++out.by_code[e.code];
      }
    }
  }
}

// Field k (0-based) of the line that begins with `prefix`, split at ';'.
long stat_field(const std::string& log, const std::string& prefix, int k) {
  size_t at = log.find("\r\n" + prefix);
  EXPECT_NE(at, std::string::npos) << prefix;
  std::string line = log.substr(at + 2, log.find("\r\n", at + 2) - at - 2);
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i <= k + 1; ++i) std::getline(fields, field, ';');
  return std::stol(field);
}

TEST(ExampleRun, CompositeMatchesTheGeneratedCharts) {
  scratch_dir dir;
  const std::string d = dir.path().string();
  testing::run_result gen =
      run_program(testing::example_exe(), {"--out", d, "--size", "0.1", "--years", "1971,1972"}, "");
  ASSERT_EQ(gen.status, 0) << gen.err;
  testing::run_result run = testing::run_icecomp({"-p", "1", "-tsv", "1", "-y", "1,1971,12,1972"}, d);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  expected_counts expected;
  const std::vector<entry> entries = parse_list(read_file(d + "/ctl_ct.txt"));
  ASSERT_EQ(entries.size(), 9u);
  for (const entry& e : entries) count_regional_file(d, e, expected);

  const std::string num = read_file(d + "/ct_blended_num.dat");
  const std::string src = read_file(d + "/ct_blended_src.dat");
  ASSERT_EQ(num.size(), kMonthsInRun * kMonthRecord);
  ASSERT_EQ(src.size(), kMonthsInRun * kMonthRecord);

  std::map<int, long> archive_by_code;
  long archive_filled = 0;
  long mixed = 0;
  for (int m = 0; m < kMonthsInRun; ++m) {
    const int year = kFirstYear + m / 12;
    const int month = m % 12 + 1;
    for (int cell = 0; cell < kCells; ++cell) {
      const size_t at = m * kMonthRecord + 12 + static_cast<size_t>(cell / 1440) * 1442 + cell % 1440;
      const int got = static_cast<unsigned char>(num[at]);
      const int code = static_cast<signed char>(src[at]);
      const int want = expected.at(year, month, cell);
      if (code == 5) ++mixed;
      if (want > 0) {
        ASSERT_EQ(got, std::min(want, 255)) << year << "-" << month << " cell " << cell;
      } else if (year <= 1971 && got == 1) {
        // Filled from the archive: never the mixed code.
        ASSERT_NE(code, 5);
        ++archive_filled;
        ++archive_by_code[code];
      } else {
        ASSERT_EQ(got, 0) << year << "-" << month << " cell " << cell
                          << ": the archive fills only up to 1971";
        ASSERT_EQ(code, 122);
      }
    }
  }
  EXPECT_GT(mixed, 0) << "overlapping windows give mixed-source cells";
  EXPECT_GT(archive_filled, 0) << "the archive fills the gaps of 1971";

  // Every source appears in the statistics, with the regional observations
  // of its code plus the archive cells that carry it.
  const std::string log = read_file(d + "/params.txt");
  const int codes[] = {40, 50, 60, 30, 10, 20, 70, 80, 90};
  for (int k = 0; k < 9; ++k) {
    const long total = stat_field(log, "1971-1972;", k);
    EXPECT_GT(total, 0) << "code " << codes[k];
    EXPECT_EQ(total, expected.by_code[codes[k]] + archive_by_code[codes[k]]) << "code " << codes[k];
  }

  // A CPT file read back gives the byte-grid values of every cell of a month.
  const int month_index = 13;  // February 1972
  for (const char* kind : {"mea", "num", "max", "min", "src"}) {
    // The count file's header declares -999.0, one character more than 122.0.
    const size_t header = std::string(kind) == "num" ? 120 : 119;
    const size_t block = header + 10087 + 180 * 7209;
    const std::string grid = read_file(d + "/ct_blended_" + kind + ".dat");
    std::ifstream tsv(d + "/ct_blended_" + kind + ".tsv", std::ios::binary);
    tsv.seekg(static_cast<std::streamoff>(59 + block * month_index));
    std::string text(block, '\0');
    ASSERT_TRUE(tsv.read(text.data(), static_cast<std::streamsize>(block))) << kind;
    ASSERT_EQ(text.substr(0, 34), "cpt:field=ct_ice, cpt:T=1972-02-15");
    for (int row = 0; row < 180; ++row) {
      const size_t line = header + 10087 + static_cast<size_t>(row) * 7209 + 7;
      for (int col = 0; col < 1440; ++col) {
        const int shown = std::stoi(text.substr(line + static_cast<size_t>(col) * 5, 4));
        const char byte = grid[month_index * kMonthRecord + 12 + static_cast<size_t>(row) * 1442 + col];
        const int stored =
            std::string(kind) == "num" ? static_cast<unsigned char>(byte) : static_cast<signed char>(byte);
        ASSERT_EQ(shown, stored) << kind << " row " << row + 1 << " column " << col + 1;
      }
    }
  }
}

}  // namespace
}  // namespace icecomp
