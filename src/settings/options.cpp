/*
 * Turns the command line into run_settings, a possible info request and a list of warnings. One
 * table, kOptions, holds for each option its name, the function that stores its value and its
 * usage texts, so the scan and the help cannot list different options. scan_options passes that
 * table and a set of callbacks to scan_arguments, which works on a scan_state referring to the
 * caller's objects. read_options then runs the checks: check_period and check_regions can end the
 * run, while check_values merely adds warnings.
 */
#include "settings/options.h"

#include <cstdint>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/min_obs.h"
#include "base/month_period.h"
#include "base/netcdf_layout.h"
#include "base/option_scan.h"
#include "base/source_counts.h"
#include "settings/free_format.h"

#ifndef ICECOMP_VERSION
// Used when the build defines no version of its own; version_number and version_text both take
// their text from this macro.
#define ICECOMP_VERSION "1.0.0"
#endif

namespace icecomp {

namespace {

// Every command-line argument is taken as a text of this many characters.
constexpr size_t kArgumentChars = 250;

// What the scan fills: the settings, the warnings, and an info request.
struct scan_state {
  // Both this and the warnings are references, so the objects behind them must outlive the scan;
  // values are stored in place with no copy back.
  run_settings& s;
  std::vector<std::string>& warnings;
  info_request request = info_request::none;
};

using option_spec = option_row<scan_state>;

// The defaults that the usage prints.
const run_settings& defaults() {
  // Built on the first call and shared afterwards. It is constructed just as the settings in
  // scanned_options are, so the usage shows the values a run really starts from.
  static const run_settings d;
  return d;
}

std::string none_or(const std::string& name, const char* none) { return name.empty() ? none : name; }

// "option -y, value '1,2'": where a value of an option is refused.
std::string where_of(const option_spec& o, std::string_view whole) {
  // Cut to the length that the number readers look at, so the message shows the text that was
  // judged.
  return "option " + std::string(o.name) + ", value '" + printable(whole.substr(0, kArgumentChars)) + "'";
}

// A value that holds one integer.
template <typename T>
void read_one(const option_spec& o, std::string_view whole, T& target) {
  // Numbers past the 250th character are ignored without a warning, unlike a name cut by
  // take_name.
  const ff_target t[] = {ff_target::of(target)};
  read_free_format(whole.substr(0, kArgumentChars), t, where_of(o, whole));
}

// A name of at most 250 characters; a longer one is cut, with a warning.
std::string take_name(scan_state& t, const option_spec& o, std::string_view value) {
  // A name of exactly 250 characters passes silently; one of 251 loses its last character and
  // gives a warning.
  if (value.size() > kArgumentChars) {
    t.warnings.push_back("the value of " + std::string(o.name) +
                         " is longer than 250 characters; cut to 250");
  }
  return text250(value.substr(0, kArgumentChars));
}

// The name of a file that an option asks for: an empty one would leave the
// option without effect and without a word, so it is refused.
std::string take_file_name(scan_state& t, const option_spec& o, std::string_view value, const char* to) {
  // The options that call take_name directly (-i, -o, --regions-field) do accept an empty value.
  if (value.empty())
    fail(where_of(o, value), std::string("The file name is empty; give the name of the file to ") + to);
  return take_name(t, o, value);
}

// NAME=VALUE as a global attribute of the NetCDF file: the name a valid
// one that the tool does not own, the value the rest of the argument.
netcdf_attribute netcdf_attribute_of(std::string_view whole, const std::string& where) {
  // The first '=' divides the argument, so a value may contain more of them: "title=a=b" gives the
  // name "title" and the value "a=b".
  const size_t equals = whole.find('=');
  const std::string_view name = whole.substr(0, equals);
  // Without an '=' the name above is the whole argument, which could pass as a valid name, so the
  // missing sign is tested for itself. This also has to come before the substr at the end, where
  // npos + 1 would wrap to 0 and return the whole argument as the value.
  if (equals == std::string_view::npos || !is_attribute_name(name)) {
    fail(where,
         "Not NAME=VALUE with a valid attribute name (a letter, then letters, digits or underscores, at most "
         "256)");
  }
  if (is_tool_owned_attribute(name)) {
    fail(where, "The attribute '" + std::string(name) +
                    "' is written by icecomp from the run and cannot be set; give another name");
  }
  // The value is copied at full length, without the 250-character cut of the other options, and
  // may be empty, as in "license=".
  return {std::string(name), std::string(whole.substr(equals + 1))};
}

// Tried in this order; the first that matches decides. A short option is
// matched by its prefix, a long one whole.
constexpr option_spec kOptions[] = {
    {"-i", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) { t.s.control_list = take_name(t, o, v); },
     "control list of regional grid files", [] { return defaults().control_list; }},
    {"-o", "PREFIX",
     [](scan_state& t, const option_spec& o, std::string_view v) { t.s.output_prefix = take_name(t, o, v); },
     "prefix of every output file name", [] { return defaults().output_prefix; }},
    {"-y", "M1,Y1,M2,Y2",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       composite_period& p = t.s.period;
       // The order of the targets is the order of the numbers in the argument, month before year;
       // the usage default further down prints them in the same order.
       const ff_target f[] = {ff_target::of(p.mm_start), ff_target::of(p.yy_start), ff_target::of(p.mm_end),
                              ff_target::of(p.yy_end)};
       read_free_format(v.substr(0, kArgumentChars), f, where_of(o, v));
     },
     "composite period, month/year to month/year",
     [] {
       const composite_period& p = defaults().period;
       return std::to_string(p.mm_start) + "," + std::to_string(p.yy_start) + "," + std::to_string(p.mm_end) +
              "," + std::to_string(p.yy_end);
     },
     "years within 1850..2100; four numbers in one argument"},
    {"-p", "1",
     [](scan_state& t, const option_spec& o, std::string_view v) { read_one(o, v, t.s.run_log_switch); },
     "write the run log params.txt", [] { return std::to_string(defaults().run_log_switch) + ": none"; }},
    {"-tsv", "1|2",
     [](scan_state& t, const option_spec& o, std::string_view v) { read_one(o, v, t.s.cpt_switch); },
     "also write the five CPT text composites",
     [] { return std::to_string(defaults().cpt_switch) + ": none"; }},
    {"-varsk", "1",
     [](scan_state& t, const option_spec& o, std::string_view v) { read_one(o, v, t.s.varsk_switch); },
     "take archive cells of raw source byte 40",
     [] { return std::to_string(defaults().varsk_switch) + ": excluded"; }},
    {"-9", "N",
     [](scan_state& t, const option_spec& o, std::string_view v) { read_one(o, v, t.s.nodata_value); },
     "missing-value code, -32768..32767", [] { return std::to_string(defaults().nodata_value); }},
    {"--netcdf", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       // The last word completes the message for an empty name: "give the name of the file to
       // write".
       t.s.netcdf_file = take_file_name(t, o, v, "write");
     },
     "also write the composites as NetCDF-4 / CF", [] { return none_or(defaults().netcdf_file, "none"); }},
    {"--netcdf-deflate", "N",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       read_one(o, v, t.s.netcdf_deflate);
       // The number is already stored when it is tested, so the limits apply to what was read and
       // not to the text of the argument.
       if (t.s.netcdf_deflate < 0 || t.s.netcdf_deflate > 9)
         fail(where_of(o, v), "The deflate level must lie within 0..9");
     },
     "its deflate level, 0..9", [] { return std::to_string(defaults().netcdf_deflate); }},
    {"--netcdf-attr", "N=V",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       // Appended, where the other options replace their earlier value; each use adds one entry in
       // command-line order, and the same name given twice leaves two entries.
       t.s.netcdf_attributes.push_back(netcdf_attribute_of(v, where_of(o, v)));
     },
     "sets global attribute N to V; repeatable", [] { return std::string("none"); },
     "e.g. institution, creator_name, license; not the tool's own"},
    {"--series", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       t.s.series_file = take_file_name(t, o, v, "write");
     },
     "also write the extent and area series, CSV", [] { return none_or(defaults().series_file, "none"); }},
    {"--min-obs", "N",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       read_one(o, v, t.s.min_obs);
       require_min_obs(t.s.min_obs, where_of(o, v));
     },
     "fewest observations of a cell in those", [] { return std::to_string(defaults().min_obs); }},
    {"--regions", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       t.s.regions_file = take_file_name(t, o, v, "read");
     },
     "region mask: a raster of codes or polygons", [] { return none_or(defaults().regions_file, "none"); }},
    {"--regions-names", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       // The file is an input here, hence "read" in the message for an empty name.
       t.s.regions_names_file = take_file_name(t, o, v, "read");
     },
     "code,name lines naming the raster's codes",
     [] { return none_or(defaults().regions_names_file, "its flags"); }},
    {"--regions-field", "NAME",
     [](scan_state& t, const option_spec& o, std::string_view v) { t.s.regions_field = take_name(t, o, v); },
     "the polygons' field that names the region", [] { return none_or(defaults().regions_field, "none"); }},
    {"--region-series", "FILE",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       t.s.region_series_file = take_file_name(t, o, v, "write");
     },
     "also write the series by region, CSV", [] { return none_or(defaults().region_series_file, "none"); }},
    {"--threads", "N",
     [](scan_state& t, const option_spec& o, std::string_view v) {
       read_one(o, v, t.s.threads);
       // The rule and its wording come from the same helpers as the default shown in the usage, so
       // the limits are not repeated in code here.
       if (!is_thread_count(t.s.threads)) fail(where_of(o, v), thread_count_rule());
     },
     "threads of the run, 1..1024", [] { return thread_count_text(defaults().threads); }},
    {"--quiet", "", [](scan_state& t, const option_spec&, std::string_view) { t.s.quiet = true; },
     "no progress display"},
    {"--fsync", "", [](scan_state& t, const option_spec&, std::string_view) { t.s.sync_to_disk = true; },
     "outputs synced to the disk before and after the renames"},
    {"--no-archive", "", [](scan_state& t, const option_spec&, std::string_view) { t.s.no_archive = true; },
     "read no blended archive: a run from the regional files alone"},
};

// These two have no row in the table because kind_of deals with them, so the scanner is given
// their names separately.
constexpr std::string_view kInfoNames[] = {"--help", "--version"};

// An argument in option position that is exactly "-h" or "--help" ends the
// scan with help, "--version" with the version.
argument_kind kind_of(scan_state& t, std::string_view arg) {
  // The answer depends on the stored request as well as on the argument: once a request is set,
  // the result is stop whatever the argument is.
  if (arg == "-h" || arg == "--help") t.request = info_request::help;
  if (arg == "--version") t.request = info_request::version;
  return t.request == info_request::none ? argument_kind::option : argument_kind::stop;
}

// A misspelt long option would silently leave its file unwritten; any
// other argument that is no option (a bare "--" too) is skipped.
void unknown(scan_state& t, const unknown_option& u) {
  // The size test lets a bare "--" fall through to the warning. "--netcfd" ends the run, whereas
  // "-x" is reported and skipped.
  if (u.argument.starts_with("--") && u.argument.size() > 2) {
    fail("option '" + printable(u.name) + "'",
         "Unknown option; the nearest is " + std::string(u.nearest) + " (see icecomp -h)");
  }
  t.warnings.push_back("the argument '" + printable(u.argument) + "' is no option; skipped");
}

// Reached when a switch is written with a value attached, as in "--quiet=1".
void switch_given_value(const option_spec& o) {
  fail("option " + std::string(o.name), "The option takes no value; give it alone (see icecomp -h)");
}

// No value left: the option changes nothing.
void value_missing(scan_state& t, const option_spec& o) {
  t.warnings.push_back("the option " + std::string(o.name) + " has no value; ignored");
}

// Binds the table and the callbacks into the description that scan_arguments follows. The
// designated initialisers must keep the order in which option_syntax declares its members, or this
// does not compile.
constexpr option_syntax<scan_state> kSyntax{
    .rows = kOptions,
    .extra_names = kInfoNames,
    .short_by_prefix = true,
    .argument_chars = kArgumentChars,
    .kind_of = kind_of,
    .operand = nullptr,
    .unknown = unknown,
    .switch_given_value = switch_given_value,
    .value_missing = value_missing,
};

// "  -i FILE        control list ...        (default ...)": the option and
// its value in 15 columns (long options in 20), the help in 43.
void append_usage_line(std::string& out, const option_spec& o) {
  // Appends `text` padded with blanks to `width` (at least one blank after it).
  auto column = [&out](std::string_view text, size_t width) {
    out.append(text);
    // A text that fills its column still gets one blank, so the next column shifts by one:
    // "--regions-names FILE" has 20 characters in a column of 20 and takes 21.
    out.append(text.size() < width ? width - text.size() : 1, ' ');
  };
  // Long options get a wider first column; their lines form a block of their own in the usage, so
  // the two widths do not meet within a block.
  const size_t head_width = o.is_long() ? 20 : 15;
  std::string head(o.name);
  // A switch has an empty value text and is shown by its name alone, without a trailing blank.
  if (!o.value.empty()) head.append(" ").append(o.value);
  out.append("  ");
  column(head, head_width);
  // The switches --quiet, --fsync and --no-archive have no default to print; their help is written
  // without padding, so the line does not end in blanks.
  if (o.fallback == nullptr) {
    out.append(o.help);
  } else {
    column(o.help, o.is_long() ? 44 : 43);
    out.append("(default " + o.fallback() + ")");
  }
  out.push_back('\n');
  // The extra line starts below the help text: after the indent of 2 and the head column, that is
  // 17 blanks for a short option and 22 for a long one.
  if (!o.more.empty()) out.append(2 + head_width, ' ').append(o.more).push_back('\n');
}

// Values that the scan took but that do not do what they seem to.
void check_values(const run_settings& s, std::vector<std::string>& warnings) {
  // A switch is off at 0 and on at 1 (or 2); any other value does nothing.
  auto switch_warning = [&](const char* option, int32_t value, int32_t highest, const char* takes) {
    // The value is reported but left as given, so later code has to treat a number outside the
    // range as off. With a highest of 2, "-tsv 3" warns and "-tsv 2" does not.
    if (value < 0 || value > highest) {
      warnings.push_back(std::string(option) + " " + std::to_string(value) + " switches nothing (" + option +
                         " takes " + takes + ")");
    }
  };
  switch_warning("-p", s.run_log_switch, 1, "1");
  switch_warning("-tsv", s.cpt_switch, 2, "1 or 2");
  switch_warning("-varsk", s.varsk_switch, 1, "1");
  // Each bad month gets its own warning: "-y 0,1990,13,1991" gives two.
  for (int32_t mm : {s.period.mm_start, s.period.mm_end}) {
    if (mm < 1 || mm > 12) {
      warnings.push_back("the month " + std::to_string(mm) +
                         " of -y lies outside 1..12; the period holds months "
                         "1..12 only");
    }
  }
  // The test asks for the resulting months and does not compare the years alone, so the months of
  // the period count too.
  if (months_of_period(s.period).empty()) {
    const composite_period& p = s.period;
    warnings.push_back("the period -y " + std::to_string(p.mm_start) + "," + std::to_string(p.yy_start) +
                       "," + std::to_string(p.mm_end) + "," + std::to_string(p.yy_end) +
                       " ends before it begins; the composites hold no month");
  }
  // A --min-obs equal to the default cannot be told from one that was not given, so it draws no
  // warning.
  if (s.min_obs != kDefaultMinObs && s.netcdf_file.empty() && s.series_file.empty() &&
      s.region_series_file.empty()) {
    warnings.push_back("--min-obs " + std::to_string(s.min_obs) +
                       " changes nothing without --netcdf, --series or --region-series (the byte grids and "
                       "CPT files take every "
                       "observation)");
  }
  // A mask is accepted without a consumer because it does no harm to the other outputs; the user
  // is just told that it goes unused.
  if (!s.regions_file.empty() && s.region_series_file.empty() && s.netcdf_file.empty()) {
    warnings.push_back("--regions is used by --region-series and --netcdf only; no output takes the mask");
  }
  const int v = s.nodata_value;
  // The byte fields keep the low byte alone, so a code outside 0..110 can still land among the
  // data values: 300 is 256 + 44 and is stored as 44.
  const int low = s.nodata().low_byte();
  // A code within 0..110 is its own low byte and would meet both conditions; the else keeps it to
  // one warning.
  if (v >= 0 && v <= 110) {
    warnings.push_back("-9 " + std::to_string(v) +
                       " lies within 0..110: raw bytes of that value count as no "
                       "observation");
  } else if (low >= 0 && low <= 110) {
    warnings.push_back("-9 " + std::to_string(v) + " is stored as " + std::to_string(low) +
                       " in the byte fields: empty max, min and source cells look like data");
  }
  if (!s.netcdf_attributes.empty() && s.netcdf_file.empty())
    warnings.push_back("--netcdf-attr sets nothing without --netcdf");
  // Separate from the byte tests above, so both can apply: with "-tsv 1", the code -1000 has the
  // low byte 24 and also lies below -999, which gives two warnings.
  if ((v < -999 || v > 9999) && s.cpt() != cpt_variant::none) {
    warnings.push_back("-9 " + std::to_string(v) +
                       " lies outside -999..9999: empty mean cells show as ***** in "
                       "the CPT files");
  }
}

}  // namespace

info_request scan_options(run_settings& s, std::span<const std::string_view> args,
                          std::vector<std::string>* warnings_out) {
  std::vector<std::string> dropped;
  // A caller that passes no list still gets a scan: its warnings go to the local vector and vanish
  // on return. The request starts as none, while the settings keep what the caller put in them.
  scan_state state{s, warnings_out != nullptr ? *warnings_out : dropped};
  scan_arguments(kSyntax, state, args);
  // Settings stored before a help or version request remain changed; the caller has to look at the
  // request first.
  return state.request;
}

// The region options need a mask, and a mask needs a way to name its codes
// only where the reader cannot find one itself.
void check_regions(const run_settings& s) {
  // Once a mask is given, none of the three options tested below can lack one.
  if (!s.regions_file.empty()) return;
  // The first option found set is the one named, so a run with both --region-series and
  // --regions-names but no mask is refused for --region-series alone.
  const char* needs_mask = !s.region_series_file.empty()   ? "--region-series"
                           : !s.regions_names_file.empty() ? "--regions-names"
                           : !s.regions_field.empty()      ? "--regions-field"
                                                           : nullptr;
  if (needs_mask != nullptr) {
    fail(std::string("option ") + needs_mask, "It needs a region mask; give one with --regions FILE");
  }
}

void check_period(const composite_period& p) {
  if (p.inverted()) return;  // an empty period holds no year at all
  // The limits in the message are fixed text; when the counter constants change, it must change
  // with them. Testing the start against the lower limit and the end against the upper one is
  // enough, because an inverted period has already returned.
  if (p.yy_start < kCounterFirstYear || p.yy_end > kCounterLastYear) {
    fail("option -y", "Years of the composite period must lie within 1850..2100");
  }
}

// The order decides what the user sees. A request returns before the checks, so a command line
// with a bad period still gets its help. The two checks that can end the run come before
// check_values, whose warnings are appended after those of the scan.
scanned_options read_options(std::span<const std::string_view> args) {
  scanned_options result;
  result.request = scan_options(result.settings, args, &result.warnings);
  if (result.request != info_request::none) return result;
  check_period(result.settings.period);
  check_regions(result.settings);
  check_values(result.settings, result.warnings);
  return result;
}

std::string usage_text() {
  std::string text =
      "Usage: icecomp [option value]...\n"
      "Builds monthly composite sea-ice concentration grids north of 45 N (1440 x 180\n"
      "cells of 0.25 degrees) from regional ice-chart grids and the blended archive.\n"
      "\n"
      "Options (each takes the next argument as its value; the last one given wins):\n";
  // The table is walked twice, short options first and long ones after the -h line, so a new row
  // shows up in the right block wherever it stands in the table.
  for (const option_spec& o : kOptions) {
    if (!o.is_long()) append_usage_line(text, o);
  }
  text += "  -h, --help     show this text;  --version  show the version\n";
  for (const option_spec& o : kOptions) {
    if (o.is_long()) append_usage_line(text, o);
  }
  text +=
      "\n"
      "Inputs: the control list; the regional grid files it names; mosaic_blended.dat\n"
      "and mosaic_blended.src in the working directory (not with --no-archive).\n"
      "Outputs: PREFIX_mea.dat, _num.dat, _max.dat, _min.dat, _src.dat (byte grids);\n"
      "with -tsv the same names ending .tsv (CPT version 10 text); with -p 1 params.txt.\n"
      "Every output is written under a temporary name and renamed when the run is\n"
      "complete: a failed or interrupted run changes no output file.\n"
      "Exit status: 0 complete run, 1 allocation failure, 2 any other error.\n";
  return text;
}

// The NetCDF export in the run sequence cuts the version out of this text by position, so the
// leading "icecomp " and the single line end must stay as they are.
std::string version_text() { return "icecomp " + version_number() + "\n"; }
std::string version_number() { return ICECOMP_VERSION; }

}  // namespace icecomp
