/*
 * Turns the command-line arguments into a checked map_options and prints the usage from the same
 * table. parse_map_options hands kSyntax and a map_scan to scan_arguments; the rows of kOptions
 * check their own values and store them, while plain arguments gather in the scan's inputs. Rules
 * that span several options, such as a single input or what a series plot refuses, are tested
 * after the scan, when the order of the arguments no longer matters. A refused value ends the run
 * through fail with the option named.
 */
#include "map/map_options.h"

#include <charconv>

#include "base/fatal_error.h"
#include "base/option_scan.h"
#include "map/projection.h"

namespace icecomp::map {
namespace {

// Closes the messages about how the command line is formed; a bad value gets its own advice
// instead.
constexpr std::string_view kSeeHelp = "; see icecomp-map --help";

// The whole text must be a number: from_chars stops at the first foreign character, so "12px"
// leaves end short of the text's end and gives nothing. Empty text, a leading '+' or blank, and a
// number too large for int give nothing too.
std::optional<int> integer_of(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits by position, so the length and the dash are tested before substr: "1971-03" gives year
// 1971 from the first four characters and month 3 from the last two, while "1971-3" is refused for
// its length.
year_month month_of(std::string_view option, std::string_view text) {
  const auto where = "option " + std::string(option) + " '" + std::string(text) + "'";
  if (text.size() != 7 || text[4] != '-') fail(where, "Give the month as YYYY-MM, e.g. 1971-03");
  const std::optional<int> year = integer_of(text.substr(0, 4));
  const std::optional<int> month = integer_of(text.substr(5, 2));
  // A dash inside the four year characters reads as a minus sign, hence the test for a negative
  // year.
  if (!year || !month || *year < 0) fail(where, "Give the month as YYYY-MM, e.g. 1971-03");
  if (*month < 1 || *month > 12) fail(where, "The month must lie within 01..12");
  return year_month{*year, *month};
}

// What the scan fills: the options, and the inputs as they come.
struct map_scan {
  // A reference, so the rows write straight into the caller's options, which must outlive the
  // scan.
  map_options& options;
  std::vector<std::string_view> inputs;
};

using option = option_row<map_scan>;

// "option --width '99'": where a value is refused.
std::string where_of(const option& o, std::string_view value) {
  // Shared by the rows so that a refused value is quoted the same way everywhere, even when it is
  // empty.
  return "option " + std::string(o.name) + " '" + std::string(value) + "'";
}

// A named function because both -o and --output use it. An empty name is refused since an empty
// output means "derive the name from the input".
void take_output(map_scan& t, const option& o, std::string_view v) {
  if (v.empty()) fail(where_of(o, v), "Give the name of the PNG file to write");
  t.options.output = v;
}

// The input's row, shown under the inputs in the usage.
constexpr std::string_view kSeries = "--series";

// In the order of the usage; the last one given wins.
constexpr option kOptions[] = {
    {kSeries, "FILE.csv",
     [](map_scan& t, const option& o, std::string_view v) {
       // The value goes into the inputs rather than straight into options.input, so that a second
       // --series or an extra plain argument is caught by the check for more than one input. Here
       // the last one does not win.
       if (v.empty()) fail(where_of(o, v), "Give the series CSV file");
       t.options.series = true;
       t.inputs.push_back(v);
     },
     "the series CSV of a run: plots extent and area"},
    {"--month", "YYYY-MM",
     [](map_scan& t, const option& o, std::string_view v) { t.options.month = month_of(o.name, v); },
     "the month to draw (default: the file's first month)"},
    {"--kind", "K",
     [](map_scan& t, const option& o, std::string_view v) {
       // The empty result for an unknown name is stored first and then tested; fail does not
       // return, so it never reaches the caller.
       t.options.kind = kind_of_name(v);
       if (!t.options.kind) fail(where_of(o, v), "Unknown kind: give one of mea, num, max, min, src");
     },
     "mea (mean concentration, default), num (observation count),\nmax, min (concentration), src (data "
     "source)"},
    {"-o", "FILE", take_output,
     "the PNG to write (default PREFIX_<kind>_YYYY-MM.png for a map,\nFILE.png beside FILE.csv for a series "
     "plot)"},
    {"--output", "FILE", take_output},
    {"--width", "PIXELS",
     [](map_scan& t, const option& o, std::string_view v) {
       const std::optional<int> width = integer_of(v);
       // The help text below and the usage spell the range out as 200..6000, so they must change
       // together with kMinWidth and kMaxWidth.
       if (!width || *width < kMinWidth || *width > kMaxWidth)
         fail(where_of(o, v), "Give the picture's width in pixels, " + std::to_string(kMinWidth) + ".." +
                                  std::to_string(kMaxWidth));
       t.options.width = *width;
     },
     "width of the picture, 200..6000 (default {})", [] { return std::to_string(kDefaultWidth); }},
    {"--crs", "CRS",
     [](map_scan& t, const option& o, std::string_view v) {
       // An empty CRS stands for the default in map_options, so an empty value would pass
       // unnoticed if it were not refused here.
       if (v.empty()) fail(where_of(o, v), "Give a CRS PROJ knows, e.g. EPSG:3413");
       t.options.crs = v;
     },
     "map projection, any CRS PROJ knows (default {})", [] { return std::string(kDefaultCrs); }},
    {"--nodata", "N",
     [](map_scan& t, const option& o, std::string_view v) {
       const std::optional<int> nodata = integer_of(v);
       // The range is that of int16_t, to which draw_map narrows the value; within it the cast
       // loses nothing.
       if (!nodata || *nodata < -32768 || *nodata > 32767)
         fail(where_of(o, v), "Give the missing-value code of the run (its -9 option), -32768..32767");
       t.options.nodata = *nodata;
     },
     "the missing-value code of the run (its -9 option, default {}):\nits low 8 bits mark empty cells in "
     "byte-grid "
     "files",
     [] { return std::to_string(kDefaultNodata); }},
    {"--coast", "FILE",
     [](map_scan& t, const option& o, std::string_view v) {
       // Empty means "no layer" in map_options, so --coast= would otherwise drop the coastlines
       // without a word. The same holds for --regions.
       if (v.empty()) fail(where_of(o, v), "Give a line or polygon file GDAL reads");
       t.options.coast = v;
     },
     "coastlines from a line or polygon layer GDAL reads, any\nsystem; land polygons are filled in a sand "
     "colour"},
    {"--regions", "FILE",
     [](map_scan& t, const option& o, std::string_view v) {
       if (v.empty()) fail(where_of(o, v), "Give a line or polygon file GDAL reads");
       t.options.regions = v;
     },
     "region polygons GDAL reads, or a raster mask with flags:\noutlines with their names"},
    {"--regions-field", "F",
     [](map_scan& t, const option& o, std::string_view v) {
       // An empty name would select the default, the first text field, and so hide the mistake.
       if (v.empty()) fail(where_of(o, v), "Give the name of the field that names the regions");
       t.options.regions_field = v;
     },
     "the field of the names (default: the first text field)"},
    {"--regions-names", "F",
     [](map_scan& t, const option& o, std::string_view v) {
       if (v.empty()) fail(where_of(o, v), "Give the file of code,name lines that names the mask's codes");
       t.options.regions_names = v;
     },
     "code,name lines naming a raster mask's codes (default: its flags)"},
    {"--threads", "N",
     [](map_scan& t, const option& o, std::string_view v) {
       const std::optional<int> threads = integer_of(v);
       // The field keeps 0 when the option is absent, which draw_map takes as the default thread
       // count.
       if (!threads || !is_thread_count(*threads)) fail(where_of(o, v), thread_count_rule());
       t.options.threads = *threads;
     },
     "threads of the drawing, 1..1024 (default {})", [] { return thread_count_text(map_options{}.threads); }},
};

// Names known besides the rows: --help has no row, as kind_of deals with it before the table is
// consulted.
constexpr std::string_view kExtraNames[] = {"--help"};

// "-h" and "--help" end the scan; an argument that does not begin with '-'
// (or is "-" alone) is an input.
argument_kind kind_of(map_scan& t, std::string_view arg) {
  if (arg == "-h" || arg == "--help") {
    t.options.help = true;
    return argument_kind::stop;
  }
  // The length is tested first, so arg[0] is not read from an empty argument. "-" and "" thus
  // count as inputs, "-o" as an option.
  if (arg.size() < 2 || arg[0] != '-') return argument_kind::operand;
  return argument_kind::option;
}

// Joins the table to the reactions on plain arguments and malformed options. The handlers that
// call fail do not return, so the scan has no error state to pass back.
constexpr option_syntax<map_scan> kSyntax{
    .rows = kOptions,
    .extra_names = kExtraNames,
    .kind_of = kind_of,
    .operand = [](map_scan& t, std::string_view arg) { t.inputs.push_back(arg); },
    .unknown =
        [](map_scan&, const unknown_option& u) {
          fail("option '" + std::string(u.name) + "'",
               "Unknown option; the nearest is " + std::string(u.nearest) + std::string(kSeeHelp));
        },
    .switch_given_value =
        [](const option& o) {
          fail("option " + std::string(o.name), "The option takes no value" + std::string(kSeeHelp));
        },
    .value_missing =
        [](map_scan&, const option& o) {
          fail("option " + std::string(o.name), "The option needs a value" + std::string(kSeeHelp));
        },
};

// The usage's option lines: the name and value in 18 columns.
constexpr size_t kHeadWidth = 18;

}  // namespace

map_options parse_map_options(const std::vector<std::string_view>& args) {
  map_options options;
  map_scan scan{options, {}};
  scan_arguments(kSyntax, scan, args);
  // Help is answered before the input is checked, because --help alone comes without one.
  if (options.help) return options;
  const std::vector<std::string_view>& inputs = scan.inputs;
  if (inputs.empty())
    fail("command line", "No input: give a composite's PREFIX, a NetCDF FILE.nc or --series FILE.csv" +
                             std::string(kSeeHelp));
  // Both inputs are quoted, which shows the user a stray word, such as the second half of an
  // unquoted file name with a blank.
  if (inputs.size() > 1)
    fail("command line", "More than one input ('" + std::string(inputs[0]) + "', '" + std::string(inputs[1]) +
                             "'): give one" + std::string(kSeeHelp));
  options.input = inputs.front();
  // Tested after the scan so that --month before --series is refused just like --month after it.
  // month and kind are optional values, so even an explicit --kind mea, the default, is noticed.
  if (options.series && (options.month || options.kind))
    fail("option --series", "A series plot takes no --month or --kind" + std::string(kSeeHelp));
  if (options.series && (!options.coast.empty() || !options.regions.empty()))
    fail("option --series", "A series plot takes no --coast or --regions" + std::string(kSeeHelp));
  return options;
}

std::string map_usage() {
  std::string text =
      "Usage: icecomp-map [options] PREFIX | FILE.nc\n"
      "       icecomp-map --series FILE.csv [-o FILE.png] [--width PIXELS]\n"
      "\n"
      "Draws one month of a composite as a PNG map north of 45 N, or plots the\n"
      "extent and area series of a run.\n"
      "\n"
      "Inputs:\n";
  text += usage_line("PREFIX", "",
                     "the byte-grid files PREFIX_mea.dat ... PREFIX_src.dat of a run\n"
                     "(a file name PREFIX_<kind>.dat is taken too)",
                     "", kHeadWidth);
  text += usage_line("FILE.nc", "", "the NetCDF file of a run", "", kHeadWidth);
  // The result is dereferenced untested because kSeries is itself a row of kOptions; removing that
  // row would break this line.
  text += usage_line(*find_option(kSyntax, kSeries), kHeadWidth);
  text += "\nOptions:\n";
  for (const option& o : kOptions) {
    // --series already stands under the inputs, and a row without help text, such as --output, is
    // an alias of the row above it.
    if (o.name != kSeries && !o.help.empty()) text += usage_line(o, kHeadWidth);
  }
  text += usage_line("-h, --help", "", "this text", "", kHeadWidth);
  text += "\nExit status: 0 when the picture was written, 2 on any error.\n";
  return text;
}

}  // namespace icecomp::map
