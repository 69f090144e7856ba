#include "regional_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "byte_output.h"
#include "calendar.h"
#include "ice_field.h"
#include "no_observation.h"
#include "noisy_cells.h"
#include "random.h"

namespace icecomp_example {

namespace {

// Chance per 65536 that a sea cell is not observed, or holds a special value.
constexpr unsigned stray_missing = 200;
constexpr unsigned stray_special = 130;
// Chance per 1000 that a chart leaves a part of its window unobserved.
constexpr int patch_chance = 200;

// The cells of one chart that its service did not observe: a rectangle of
// the window (file rows and columns, 0-based, end excluded), or none.
struct unobserved_patch {
  int col_begin = 0, col_end = 0, row_begin = 0, row_end = 0;
  bool covers(int c, int r) const { return c >= col_begin && c < col_end && r >= row_begin && r < row_end; }
};

unobserved_patch draw_patch(random_stream& rng, int ncol, int nrow) {
  unobserved_patch p;
  if (!rng.chance(patch_chance)) return p;
  const int width = rng.uniform(ncol / 10 + 1, ncol * 4 / 10 + 1);
  const int height = rng.uniform(nrow / 10 + 1, nrow * 4 / 10 + 1);
  p.col_begin = rng.uniform(0, ncol - 1);
  p.row_begin = rng.uniform(0, nrow - 1);
  p.col_end = p.col_begin + width;
  p.row_end = p.row_begin + height;
  return p;
}

// Fills `grid` (after the record's 12-byte head) with one chart of `series`
// for `day`.
void draw_chart(const chart_series& series, const geography& geo, const std::vector<int>& columns,
                uint64_t seed, bool noisy, int64_t day, uint8_t* grid) {
  const chart_style& style = series.style;
  const ice_day field(seed, day);
  random_stream rng(hash_keys(seed, static_cast<uint64_t>(series.id), static_cast<uint64_t>(day)));
  // Where the analyst put the edge on this chart, against the true field.
  const int edge_offset = rng.uniform(-40, 40);
  const unobserved_patch patch = draw_patch(rng, series.ncol, series.nrow);
  const int winter = field.winter_weight();
  for (int r = 0; r < series.nrow; ++r) {
    const int row = series.row0 + r + 1;
    const int lat = latitude_centi(row);
    uint8_t* out = grid + static_cast<std::size_t>(r) * (series.ncol + 2);
    for (int c = 0; c < series.ncol; ++c) {
      const int col = columns[c];
      noisy_cell scatter;
      if (noisy) scatter = draw_noisy_cell(seed, static_cast<uint64_t>(series.id) + 1, day, col, row);
      if (geo.land(col, row) || scatter.land) {
        out[c] = style.land;
        continue;
      }
      const uint64_t bits = rng.next();
      const unsigned roll = static_cast<unsigned>(bits & 0xffff);
      if (roll < stray_missing || patch.covers(c, r)) {
        out[c] = no_observation_byte(style.missing, bits >> 16);
        continue;
      }
      if (roll < stray_missing + stray_special) {
        out[c] = static_cast<uint8_t>(101 + (bits >> 20) % 10);
        continue;
      }
      const int north = lat - field.edge(col, geo.sea(col, row)) - edge_offset;
      const int noise = static_cast<int>((bits >> 24) % 13) - 6;
      int value = concentration(north, style.marginal_zone, winter, noise);
      if (style.tenths) value = (value + 5) / 10 * 10;
      // Fast ice along the coasts in the cold half of the year.
      if (value > 0 && winter > 512 && geo.coast(col, row) && ((bits >> 32) & 1) != 0) {
        value = style.fast_ice;
      }
      out[c] = static_cast<uint8_t>(noisy ? scatter.applied(value) : value);
    }
    out[series.ncol] = '\r';
    out[series.ncol + 1] = '\n';
  }
}

}  // namespace

file_summary write_regional_file(const std::string& dir, const chart_series& series, const geography& geo,
                                 const generator_options& options) {
  // Composite column of every file column, wrapping past 1440.
  std::vector<int> columns(static_cast<std::size_t>(series.ncol));
  for (int c = 0; c < series.ncol; ++c) columns[c] = (series.col0 + c) % grid_cols + 1;

  const std::size_t record_size = 12 + static_cast<std::size_t>(series.ncol + 2) * series.nrow;
  std::vector<uint8_t> record(record_size);
  record[10] = '\r';
  record[11] = '\n';

  byte_output out(dir + "/" + series.file_name);
  file_summary summary{series.file_name};
  // A chart every 7 / size days, at most one a day, on the series' own
  // weekday, from the first of January of its first year.
  const int64_t step_millidays = std::max<int64_t>(1000, std::llround(7000 / options.size));
  const int64_t start = day_number({series.first_year, 1, 1}) + series.first_weekday;
  const int64_t end = day_number({std::min(series.charts_until, options.last_year), 12, 31});
  const int from_year = std::max(series.first_year, options.first_year);
  for (int64_t k = 0;; ++k) {
    const int64_t day = start + k * step_millidays / 1000;
    if (day > end) break;
    const civil_date date = date_of_day(day);
    if (date.year < from_year || ((series.months >> (date.month - 1)) & 1) == 0) continue;
    write_date_text(date, reinterpret_cast<char*>(record.data()));
    draw_chart(series, geo, columns, options.seed, options.noisy, day, record.data() + 12);
    out.write(record.data(), record.size());
    ++summary.records;
  }
  out.close();
  summary.bytes = out.bytes();
  return summary;
}

}  // namespace icecomp_example
