/*
 * Turns the accumulator's monthly sums into CSV text. One pass over the months finds which codes
 * occur, and from that the column list is built once; the header and every row then walk this same
 * list, so names and values stay aligned. All months must have been added before the text is asked
 * for, since the first one that was not ends the run and no partial text is returned.
 */
#include "series/series_csv.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "base/series_columns.h"
#include "base/source_table.h"

namespace icecomp {

namespace {

struct source_column {
  size_t slot;
  std::string name;
};

std::vector<source_column> source_columns(const series_accumulator& series) {
  std::array<bool, kCodeSlots> seen{};
  for (size_t k = 0; k < series.size(); ++k) {
    const month_totals& t = series.totals(k);
    for (size_t slot = 0; slot < kCodeSlots; ++slot) seen[slot] = seen[slot] || t.code_seen[slot];
  }
  std::vector<source_column> columns;
  std::array<bool, kCodeSlots> named{};
  // Adds a column for a code that occurred and has none yet, so the first call for a slot fixes
  // both its name and its place. The last loop can therefore offer every slot: a code 7 named by
  // neither earlier step becomes the prefix plus "code7", the rest are passed over.
  auto take = [&](int code, std::string name) {
    const size_t slot = code_slot(code);
    if (!seen[slot] || named[slot]) return;
    named[slot] = true;
    std::string column = kSeriesSourceExtentPrefix;
    column.append(name);
    columns.push_back({slot, std::move(column)});
  };
  for (const data_source& s : kDataSources) take(s.code, std::string(s.label));
  take(kMixedSourceCode, std::string(kMixedSourceLabel));
  for (size_t slot = 0; slot < kCodeSlots; ++slot) {
    const int code = code_of_slot(slot);
    take(code, "code" + std::to_string(code));
  }
  return columns;
}

// The comma comes with the value, so this suits any field but the first of a row. snprintf returns
// the full length even when it cuts the text, so the number must fit the buffer.
void append_km2(std::string& out, double km2) {
  char field[48];
  const int n = std::snprintf(field, sizeof field, ",%.1f", km2);
  out.append(field, static_cast<size_t>(n));
}

void append_fraction(std::string& out, double fraction) {
  char field[32];
  const int n = std::snprintf(field, sizeof field, ",%.6f", fraction);
  out.append(field, static_cast<size_t>(n));
}

}  // namespace

std::vector<std::string> source_column_names(const series_accumulator& series) {
  std::vector<std::string> names;
  for (source_column& c : source_columns(series)) names.push_back(std::move(c.name));
  return names;
}

std::string series_csv(const series_accumulator& series) {
  const std::vector<source_column> columns = source_columns(series);
  std::string out;
  for (const char* name : kSeriesFixedColumns) {
    if (!out.empty()) out += ',';
    out += name;
  }
  for (const source_column& c : columns) {
    out += ',';
    out += c.name;
  }
  out += '\n';
  double grid_area_km2 = 0;
  // A row's cells share one area, hence the factor kCols. The sum spans the whole grid, so the
  // fraction is 1 only when every cell counts.
  for (const double a : row_cell_areas_km2()) grid_area_km2 += a * kCols;
  for (size_t k = 0; k < series.size(); ++k) {
    const period_month& m = series.months()[k];
    const month_totals& t = series.totals(k);
    if (!t.added) {
      fail("series", "Month " + std::to_string(m.yy) + "-" + std::to_string(m.mm) +
                         " was never summed; the series is incomplete");
    }
    out += std::to_string(m.yy);
    out += ',';
    out += std::to_string(m.mm);
    // A month without a counted cell measured nothing: its extent and area
    // are empty, not 0.
    const bool observed = t.observed_cells > 0;
    if (observed) {
      append_km2(out, t.extent_km2);
      append_km2(out, t.area_km2);
    } else {
      // Two commas are two empty fields, which keeps the later columns in place.
      out += ",,";
    }
    append_km2(out, t.observed_area_km2);
    out += ',';
    out += std::to_string(t.observed_cells);
    append_fraction(out, t.observed_area_km2 / grid_area_km2);
    for (const source_column& c : columns) {
      if (observed) {
        // A source absent from an observed month gets 0.0, not an empty field.
        append_km2(out, t.extent_by_code_km2[c.slot]);
      } else {
        out += ',';
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace icecomp
