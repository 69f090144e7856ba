#include "output/write_src_stat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_format.h"
#include "base/source_table.h"

namespace icecomp {

namespace {

constexpr int kCountWidth = 9;
// The years the table always shows; its decades start at the first.
constexpr int32_t kTableFirstYear = 1901;
constexpr int32_t kTableLastYear = 2020;

// Appends one count field per service, each followed by ";". A total too
// wide for its field shows as asterisks.
void append_counts(std::string& line, const source_counts& counts, int32_t first, int32_t last) {
  for (const data_source& source : kDataSources) {
    append_int(line, counts.sum(source.code, first, last), kCountWidth);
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

// The years of the table: 1901..2020, widened to the period where a
// non-empty period reaches past either end into the counted years (the
// counts hold no year outside the period, so nothing is left out).
struct table_years {
  int32_t first = kTableFirstYear;
  int32_t last = kTableLastYear;
};

table_years table_of(const composite_period& period) {
  table_years t;
  if (period.inverted()) return t;
  if (period.yy_start >= kCounterFirstYear) t.first = std::min(t.first, period.yy_start);
  if (period.yy_end <= kCounterLastYear) t.last = std::max(t.last, period.yy_end);
  return t;
}

// The first year of the decade (1901 + 10k, k of either sign) that holds `y`.
int32_t decade_start(int32_t y) {
  const int32_t offset = y - kTableFirstYear;
  const int32_t k = offset >= 0 ? offset / 10 : -((-offset + 9) / 10);
  return kTableFirstYear + 10 * k;
}

}  // namespace

void write_src_stat(run_log& log, const source_counts& counts, const composite_period& period) {
  log.line(" Summary statistics by data source:");

  std::string line = "   Source;";
  for (const data_source& source : kDataSources) {
    line.push_back(' ');
    append_text_right(line, source.label, 8);
    line.push_back(';');
  }
  log.line(line);

  line = "     Code;";
  for (const data_source& source : kDataSources) {
    append_int(line, source.code, 8);
    line.push_back(';');
  }
  log.line(line);

  const table_years table = table_of(period);
  line.clear();
  append_span(line, period.yy_start, period.yy_end);
  append_counts(line, counts, table.first, table.last);
  log.line(line);

  // Each decade line sums the years of its decade that lie in the table.
  for (int32_t y0 = decade_start(table.first); y0 <= table.last; y0 += 10) {
    line.clear();
    append_span(line, y0, y0 + 9);
    append_counts(line, counts, std::max(y0, table.first), std::min(y0 + 9, table.last));
    log.line(line);
  }

  for (int32_t y = table.first; y <= table.last; ++y) {
    line.clear();
    append_int(line, y, kCountWidth);
    line.push_back(';');
    append_counts(line, counts, y, y);
    log.line(line);
  }
}

}  // namespace icecomp
