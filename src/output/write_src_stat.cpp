#include "output/write_src_stat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_format.h"
#include "base/source_table.h"

namespace icecomp {

namespace {

constexpr int kCountWidth = 9;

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

  line.clear();
  append_span(line, period.yy_start, period.yy_end);
  append_counts(line, counts, kCounterFirstYear, kCounterLastYear);
  log.line(line);

  for (int32_t y0 = kCounterFirstYear; y0 <= kCounterLastYear; y0 += 10) {
    line.clear();
    append_span(line, y0, y0 + 9);
    append_counts(line, counts, y0, y0 + 9);
    log.line(line);
  }

  for (int32_t y = kCounterFirstYear; y <= kCounterLastYear; ++y) {
    line.clear();
    append_int(line, y, kCountWidth);
    line.push_back(';');
    append_counts(line, counts, y, y);
    log.line(line);
  }
}

}  // namespace icecomp
