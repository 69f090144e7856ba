// The regional chart series of the example input set: one ice service's
// charts of one window, with the conventions of its grid files.
#pragma once

#include <cstdint>
#include <span>

namespace icecomp_example {

// How a service writes its grid files.
struct chart_style {
  uint8_t land;       // byte over land, in every record
  uint8_t missing;    // byte of an unobserved cell
  uint8_t fast_ice;   // special value for fast ice along the coast
  bool tenths;        // concentrations charted in tenths (multiples of 10)
  int marginal_zone;  // width of the marginal ice zone, hundredths of a degree
};

// How the series' entry line is written in the control list: aligned
// columns of blanks, the comma form with the name in apostrophes, or
// aligned columns with a note after the last year (which readers skip).
enum class entry_form { aligned, quoted_commas, with_note };

struct chart_series {
  int id;  // fixed, keys the series' random numbers
  const char* file_name;
  const char* region;
  int8_t code;  // source code of the control entry
  // Window in composite geometry: file column c lands in column col0 + c
  // (wrapping past 1440), file row r in row row0 + r.
  int col0, row0, ncol, nrow;
  int first_year, last_year;  // the years the control entry takes
  int charts_until;           // the last year the file holds charts of
  uint16_t months;            // bit m - 1 set: charts are issued in month m
  int first_weekday;          // offset of the first chart in its week, 0..6
  chart_style style;
  entry_form form = entry_form::aligned;
};

// Months of the ice season only: November to May, December to May.
inline constexpr uint16_t all_months = 0xfff;
inline constexpr uint16_t november_to_may = 0xc1f;
inline constexpr uint16_t december_to_may = 0x81f;

// The series of an input set of size factor `size`: one per service at
// sizes up to 1, more (at most 20) above it. The first nine come in the
// order of the services in the statistics report.
std::span<const chart_series> series_for_size(double size);

// Label of a service's source code ("AARI", ...).
const char* service_label(int code);

}  // namespace icecomp_example
