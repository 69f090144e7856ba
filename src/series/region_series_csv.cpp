/*
 * Builds the regional CSV text in memory: a header line, then for each month a row for the whole
 * grid followed by one for each region in mask order. The whole-grid figures come from the series
 * and the others from the region accumulator, so both must have summed the same months beforehand;
 * otherwise the run ends and no text is returned.
 */
#include "series/region_series_csv.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "base/series_columns.h"

namespace icecomp {

namespace {

// The row of the whole grid is named so; its code field is empty.
constexpr const char* kWholeGridName = "all";

// A text field, quoted when it holds a separator or a quote.
void append_text(std::string& out, const std::string& text) {
  // The separator goes before the field, here and for numbers. After the month and one more comma
  // this leaves the code of the whole-grid row empty, as in 1990,1,,all.
  out += ',';
  if (text.find_first_of(",\"") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char ch : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void append_number(std::string& out, const char* format, double value) {
  char field[48];
  // The result is the length the full text needs, so the append below relies on the number fitting
  // the buffer, as areas in km² and fractions do.
  const int n = std::snprintf(field, sizeof field, format, value);
  out += ',';
  out.append(field, static_cast<size_t>(n));
}

// Extent and area stay empty where nothing was observed: no measurement is
// no zero. The observed area and its fraction are then 0.
void append_sums(std::string& out, double extent_km2, double area_km2, double observed_km2, int64_t cells,
                 double total_km2) {
  if (cells == 0) {
    // Two empty fields keep the later columns in place.
    out += ",,";
  } else {
    append_number(out, "%.1f", extent_km2);
    append_number(out, "%.1f", area_km2);
  }
  append_number(out, "%.1f", observed_km2);
  // A region without cells has a total area of 0; its fraction is written as 0 rather than as the
  // result of 0 / 0.
  append_number(out, "%.6f", total_km2 > 0 ? observed_km2 / total_km2 : 0.0);
  out += '\n';
}

double grid_area_km2() {
  double total = 0;
  // Every cell of the grid counts here, observed or not, so the whole-grid fraction is relative to
  // the full grid.
  for (const double a : row_cell_areas_km2()) total += a * kCols;
  return total;
}

}  // namespace

std::string region_series_csv(const series_accumulator& series, const region_accumulator& regions) {
  const region_mask& mask = regions.mask();
  const double grid_km2 = grid_area_km2();
  const auto same_months = [](const std::vector<period_month>& a, const std::vector<period_month>& b) {
    // Given both ends, the comparison also fails when the lists differ in length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](period_month x, period_month y) { return x.yy == y.yy && x.mm == y.mm; });
  };
  if (!same_months(series.months(), regions.months())) {
    fail("regional series", "The series and the regions were summed over different months");
  }
  std::string out;
  for (const char* name : kRegionSeriesColumns) {
    if (!out.empty()) out += ',';
    out += name;
  }
  out += '\n';
  for (size_t k = 0; k < regions.months().size(); ++k) {
    const period_month& m = regions.months()[k];
    if (!regions.added(k) || !series.totals(k).added) {
      fail("regional series", "Month " + std::to_string(m.yy) + "-" + std::to_string(m.mm) +
                                  " was never summed; the series is incomplete");
    }
    const std::string month = std::to_string(m.yy) + ',' + std::to_string(m.mm);
    const month_totals& t = series.totals(k);
    out += month;
    out += ',';
    append_text(out, kWholeGridName);
    append_sums(out, t.extent_km2, t.area_km2, t.observed_area_km2, t.observed_cells, grid_km2);
    for (size_t r = 0; r < mask.regions.size(); ++r) {
      const region_totals& rt = regions.totals(k, r);
      out += month;
      out += ',';
      out += std::to_string(mask.regions[r].code);
      append_text(out, mask.regions[r].name);
      append_sums(out, rt.extent_km2, rt.area_km2, rt.observed_area_km2, rt.observed_cells,
                  regions.region_area_km2(r));
    }
  }
  return out;
}

}  // namespace icecomp
