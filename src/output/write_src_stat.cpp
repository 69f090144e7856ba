#include "output/write_src_stat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_format.h"

namespace icecomp {

namespace {

// The report's columns in their order: label and index into `src`.
struct source_column {
  std::string_view label;
  int src_index;
};
constexpr std::array<source_column, 9> kColumns = {{{"    AARI", 1},
                                                    {"     CIS", 3},
                                                    {"     NIC", 7},
                                                    {"    BSIM", 2},
                                                    {"     DMI", 4},
                                                    {"     JMA", 5},
                                                    {"     JIC", 6},
                                                    {"    NAVO", 8},
                                                    {"   Varsk", 9}}};

constexpr int kCountWidth = 9;

// Sum of the counts of `code` over the years first..last of the table. The
// sum is formed in 64 bits: a total beyond the 32-bit range has more digits
// than its field and shows as asterisks instead of a wrapped number.
int64_t count_sum(const data_def& s, int code, int32_t first, int32_t last) {
  int64_t sum = 0;
  for (int32_t y = first; y <= last; ++y) {
    if (src_counter_table::in_range(code, y)) sum += s.src_counter.at(code, y);
  }
  return sum;
}

// Appends one count field per column, each followed by ";".
void append_counts(std::string& line, const data_def& s, int32_t first, int32_t last) {
  for (const source_column& column : kColumns) {
    append_int(line, count_sum(s, s.src[column.src_index], first, last), kCountWidth);
    line.push_back(';');
  }
}

// A span of years as "yyyy-yyyy;".
void append_span(std::string& line, int64_t first, int64_t last) {
  append_int(line, first, 4);
  line.push_back('-');
  append_int(line, last, 4);
  line.push_back(';');
}

}  // namespace

void write_src_stat(data_def& s) {
  if (s.key_params != 1) return;

  s.log_line(" Summary statistics by data source:");

  std::string line = "   Source;";
  for (const source_column& column : kColumns) {
    line.push_back(' ');
    line.append(column.label);
    line.push_back(';');
  }
  s.log_line(line);

  line = "     Code;";
  for (const source_column& column : kColumns) {
    append_int(line, s.src[column.src_index], 8);
    line.push_back(';');
  }
  s.log_line(line);

  line.clear();
  append_span(line, s.yy_start, s.yy_end);
  append_counts(line, s, kCounterFirstYear, kCounterLastYear);
  s.log_line(line);

  for (int32_t y0 = kCounterFirstYear; y0 <= kCounterLastYear; y0 += 10) {
    line.clear();
    append_span(line, y0, y0 + 9);
    append_counts(line, s, y0, y0 + 9);
    s.log_line(line);
  }

  for (int32_t y = kCounterFirstYear; y <= kCounterLastYear; ++y) {
    line.clear();
    append_int(line, y, kCountWidth);
    line.push_back(';');
    append_counts(line, s, y, y);
    s.log_line(line);
  }
}

}  // namespace icecomp
