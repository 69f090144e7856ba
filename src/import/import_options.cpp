/*
 * Turns the importer's arguments into settings. One table holds a row for each option with its
 * name, value form, checking and storing function and help line; the scan and the usage text both
 * work from it, so a new option needs just a row here and a setting to fill. The scanner asks
 * kind_of what each argument is, and the handlers write through import_scan into the
 * parsed_command being built. A malformed value ends the run in its handler, while the checks for
 * required arguments wait until the scan is over, because options and charts may come in any
 * order.
 */
#include "import/import_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/option_scan.h"
#include "import/chart_srs.h"

namespace icecomp::import {

namespace {

// A name given on the command line: not empty, no control character.
std::string checked_name(std::string_view value, const std::string& option) {
  if (value.empty()) fail(option, "Empty file name; give a file");
  // The loop variable has to be unsigned: where char is signed, bytes from 0x80 up, as in UTF-8
  // names, would be negative and count as control characters.
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7f) {
      fail(option + " " + printable(value),
           "File name holds a control character (a line end would add lines to the control list); rename the "
           "file");
    }
  }
  return std::string(value);
}

// A value that is one integer and nothing else.
std::optional<int64_t> whole_number(std::string_view value) {
  int64_t v = 0;
  // from_chars skips no blanks and takes no leading plus. It stops at the first character that
  // isn't a digit, so "5x" is caught by the pointer test, and a number too large for 64 bits by
  // the error code.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return v;
}

// Both bounds are inclusive. Callers choose them so that the result fits the narrower type they
// cast it to.
int64_t integer(std::string_view value, const std::string& option, int64_t lo, int64_t hi) {
  const std::optional<int64_t> v = whole_number(value);
  if (!v || *v < lo || *v > hi) {
    fail(option + " " + printable(value),
         "Expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return *v;
}

double real(std::string_view value, const std::string& option) {
  const std::string text(value);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan" and turns an overflowing "1e999" into infinity; isfinite
  // refuses all of these, so callers need to check just their own range.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    fail(option + " " + printable(value), "Expected a number");
  }
  return v;
}

// Splits the value into exactly four integers and checks them against the grid. "1400,0,80,180" is
// accepted although 1400 + 80 passes 1440: its columns carry on from the grid's first one, while
// its rows just reach the limit of 180.
grid_window window(std::string_view value, const std::string& option) {
  int64_t f[4];
  size_t k = 0;
  for (int n = 0; n < 4; ++n) {
    const size_t comma = value.find(',', k);
    const bool last = n == 3;
    // The first three fields must be followed by a comma and the fourth must not, so this one test
    // refuses both too few fields and too many.
    if (last != (comma == std::string_view::npos)) {
      fail(option + " " + printable(value), "Expected col0,row0,ncol,nrow");
    }
    // These wide limits just make sure that each field fits the int32_t it is cast to; the grid's
    // own limits are checked once all four are known.
    f[n] = integer(value.substr(k, last ? std::string_view::npos : comma - k), option, -1000000, 1000000);
    // After the last field comma is npos and this wraps to 0, but the loop ends before k is used
    // again.
    k = comma + 1;
  }
  const grid_window w{int32_t(f[0]), int32_t(f[1]), int32_t(f[2]), int32_t(f[3])};
  // The window must lie on the grid: columns may wrap past 1440, rows may not.
  if (w.col0 < 0 || w.col0 > 1439 || w.ncol < 1 || w.ncol > 1440 || w.row0 < 0 || w.nrow < 1 ||
      int64_t{w.row0} + w.nrow > 180) {
    fail(option + " " + printable(value),
         "Window off the grid: col0 0..1439, ncol 1..1440, row0 >= 0, nrow >= 1 and row0 + nrow <= 180");
  }
  return w;
}

// What the scan fills: the command, and whether --code was given.
struct import_scan {
  // A reference, so handlers fill the caller's parsed_command directly; it must outlive the scan.
  parsed_command& parsed;
  // Needed as a flag of its own because 0 is a valid code, so the stored number can't show whether
  // the option was given.
  bool have_code = false;
};

using option = option_row<import_scan>;

// "--code 500": where a value is refused.
std::string where_of(const option& o, std::string_view value) {
  return std::string(o.name) + " " + printable(value);
}

// One default-constructed settings object, from which the help lines take their "default {}"
// values, so the usage follows a change of the defaults by itself.
const import_settings& defaults() {
  static const import_settings d;
  return d;
}

// In the order of the usage; the last one given wins.
constexpr option kOptions[] = {
    {"--out", "FILE",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.out = checked_name(v, std::string(o.name));
     },
     "the regional grid file to write"},
    {"--code", "N",
     [](import_scan& t, const option& o, std::string_view v) {
       // The range 0..127 is what int8_t can hold without a sign, so the cast loses nothing.
       t.parsed.settings.code = static_cast<int8_t>(integer(v, std::string(o.name), 0, 127));
       t.have_code = true;
     },
     "source code of its observations (0..127)"},
    {"--control", "FILE",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.control = checked_name(v, std::string(o.name));
     },
     "control list whose entry for FILE is added or replaced"},
    {"--append", "", [](import_scan& t, const option&, std::string_view) { t.parsed.settings.append = true; },
     "add the charts to the existing FILE, keeping its window"},
    {"--window", "C,R,NC,NR",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.window = window(v, std::string(o.name));
     },
     "the window (col0,row0,ncol,nrow) instead of the smallest one"},
    {"--date", "YYYY-MM-DD",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.date = parse_iso_date(v);
       // The optional is stored before it is tested; an unreadable date ends the run here, so it
       // can't pass for an option that was not given.
       if (!t.parsed.settings.date) fail(where_of(o, v), "Expected a date YYYY-MM-DD (years 1000..9999)");
     },
     "the date of every chart (else from the name, the layer's name or time coordinate)"},
    {"--field", "NAME",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.field = std::string(v);
       if (v.empty()) fail(std::string(o.name), "Empty field name");
     },
     "attribute holding the concentration codes (default CT, ICEACT, or E_CT by A_LEGEND)"},
    {"--codes", "FILE",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.codes = checked_name(v, std::string(o.name));
     },
     "table of 'code percent' lines instead of the CT or E_CT codes"},
    {"--strict", "", [](import_scan& t, const option&, std::string_view) { t.parsed.settings.strict = true; },
     "an unknown code or raster values past 100 % (not flags) end the run"},
    {"--allow-references", "",
     [](import_scan& t, const option&, std::string_view) { t.parsed.settings.allow_references = true; },
     "read the files and URLs a chart names (VRT), and the network"},
    {"--layer", "NAME",
     [](import_scan& t, const option&, std::string_view v) { t.parsed.settings.layer = std::string(v); },
     "the vector layer (default the first; PAL of an E00 coverage)"},
    {"--band", "N",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.band = static_cast<int>(integer(v, std::string(o.name), 1, 1000000));
     },
     "the raster band (default {})", [] { return std::to_string(defaults().band); }},
    {"--variable", "NAME",
     [](import_scan& t, const option& o, std::string_view v) {
       t.parsed.settings.variable = std::string(v);
       if (v.empty()) fail(std::string(o.name), "Empty variable name");
     },
     "the NetCDF variable of a raster"},
    {"--scale", "S",
     [](import_scan& t, const option& o, std::string_view v) {
       const double scale = real(v, std::string(o.name));
       // NaN and infinity were already refused by real(), which leaves zero and negative numbers
       // to catch. With the usage's example of 0.4, a raw 250 becomes 100 percent.
       if (!(scale > 0)) fail(where_of(o, v), "The scale must be above 0");
       t.parsed.settings.scale = scale;
     },
     "percent = raw value x S, instead of the file's scale and units (0..250 steps: 0.4)"},
    {"--srs", "SRS",
     [](import_scan& t, const option& o, std::string_view v) {
       std::string problem;
       // The system is built here just to test it, so that a bad one ends the run before any chart
       // is opened. The result is dropped and the text itself is kept in the settings.
       if (!srs_of_option(std::string(v), problem)) fail(where_of(o, v), problem);
       t.parsed.settings.srs = std::string(v);
     },
     "the system of every chart (EPSG:CODE, a PROJ string or WKT), over the chart's own"},
    {"--min-cover", "F",
     [](import_scan& t, const option& o, std::string_view v) {
       const double share = real(v, std::string(o.name));
       // Both ends are allowed: 0 and 1 are valid shares.
       if (!(share >= 0 && share <= 1)) fail(where_of(o, v), "Expected a share from 0 to 1");
       t.parsed.settings.min_cover = share;
     },
     "share of a cell a chart must observe (default {})", [] { return number_text(defaults().min_cover); }},
    {"--threads", "N",
     [](import_scan& t, const option& o, std::string_view v) {
       const std::optional<int64_t> n = whole_number(v);
       // Uses whole_number rather than integer(), so that text that is no number and a count out
       // of range get the same message, the one from thread_count_rule.
       if (!n || !is_thread_count(*n)) fail(where_of(o, v), thread_count_rule());
       t.parsed.settings.threads = static_cast<int32_t>(*n);
     },
     "threads of the run, 1..1024 (default {})", [] { return thread_count_text(defaults().threads); }},
};

constexpr std::string_view kHelp = "--help";
// --help has no row in kOptions, so the scanner is told of its name here and usage_text adds its
// line separately.
constexpr std::string_view kExtraNames[] = {kHelp};

// Every argument that does not begin with "--" is a chart, and so is every
// one after a bare "--"; "--help" (with or without a value) ends the scan.
argument_kind kind_of(import_scan& t, std::string_view arg) {
  // An argument with a single dash, such as "-x", is therefore taken as a chart name, not as an
  // option.
  if (!arg.starts_with("--")) return argument_kind::operand;
  if (arg == "--") return argument_kind::end_of_options;
  // Without an '=' find gives npos and substr keeps the whole argument, so "--help" and "--help=x"
  // both match, while "--helper" goes on as an option.
  if (arg.substr(0, arg.find('=')) == kHelp) {
    t.parsed.help = true;
    return argument_kind::stop;
  }
  return argument_kind::option;
}

// Ties the scanner to this command line. Operands pass the same name check as file options and are
// appended, so charts add up in the order given, where a repeated option overwrites its earlier
// value.
constexpr option_syntax<import_scan> kSyntax{
    .rows = kOptions,
    .extra_names = kExtraNames,
    .kind_of = kind_of,
    .operand = [](import_scan& t,
                  std::string_view arg) { t.parsed.settings.charts.push_back(checked_name(arg, "chart")); },
    .unknown =
        [](import_scan&, const unknown_option& u) {
          fail(printable(u.name),
               "Unknown option; the nearest is " + std::string(u.nearest) + "; see icecomp-import --help");
        },
    .switch_given_value = [](const option& o) { fail(std::string(o.name), "Takes no value"); },
    .value_missing = [](import_scan&, const option& o) { fail(std::string(o.name), "Missing value"); },
};

// The usage's option lines: the name and value in 18 columns.
constexpr size_t kHeadWidth = 18;

}  // namespace

std::string usage_text() {
  std::string text =
      "usage: icecomp-import --out FILE.grd --code N [--control FILE] [options] CHART...\n"
      "Turns ice charts (polygon layers with SIGRID-3 or the older Canadian attributes) and concentration\n"
      "rasters (GeoTIFF, NetCDF, HDF, GRIB, GeoPackage) into one regional grid file for icecomp.\n";
  // Rows are printed in table order, so moving a row in kOptions moves its line in the usage.
  for (const option& o : kOptions) text += usage_line(o, kHeadWidth);
  text += usage_line(kHelp, "", "this text", "", kHeadWidth);
  return text;
}

parsed_command parse_import_options(const std::vector<std::string_view>& args) {
  parsed_command parsed;
  import_scan scan{parsed};
  scan_arguments(kSyntax, scan, args);
  // Must come before the checks below: a lone --help has no output, code or chart, and would
  // otherwise end in an error instead of the usage text.
  if (parsed.help) return parsed;
  const import_settings& s = parsed.settings;
  if (s.out.empty()) fail("--out", "No regional grid file given; see icecomp-import --help");
  if (!scan.have_code) fail("--code", "No source code given; see icecomp-import --help");
  if (s.charts.empty()) fail("icecomp-import", "No chart given; see icecomp-import --help");
  return parsed;
}

}  // namespace icecomp::import
