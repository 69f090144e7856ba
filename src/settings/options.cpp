#include "settings/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/min_obs.h"
#include "base/month_period.h"
#include "base/netcdf_layout.h"
#include "base/source_counts.h"
#include "settings/free_format.h"

#ifndef ICECOMP_VERSION
#define ICECOMP_VERSION "1.0.0"
#endif

namespace icecomp {

namespace {

// Every command-line argument is taken as a text of this many characters.
constexpr size_t kArgumentChars = 250;
// More threads than this would cost their stacks and nothing else.
constexpr int32_t kMostThreads = 1024;

enum class option_id {
  ctl_list,
  prefix,
  period,
  run_log,
  tsv,
  varsk,
  nodata,
  netcdf,
  netcdf_deflate,
  netcdf_attr,
  min_obs,
  series,
  regions,
  regions_names,
  regions_field,
  region_series,
  threads,
  quiet,
  fsync
};

inline constexpr int kNoNumberDefault = INT32_MIN;

// One option: how the scan knows it and how the usage text shows it.
struct option_spec {
  std::string_view text;  // a short option is matched as a prefix, a long one whole
  option_id id;
  std::string_view value;                 // the value's placeholder in the usage; none for a switch
  std::string_view help;                  // what it does
  std::string_view fallback;              // its default, in the usage
  std::string_view more = {};             // a second usage line, if any
  int number_default = kNoNumberDefault;  // a default stated by its constant, shown as "(default N)"

  bool is_long() const { return text.substr(0, 2) == "--"; }
};

// Tried in this order; the first that matches decides.
constexpr std::array<option_spec, 19> kOptions = {{
    {"-i", option_id::ctl_list, "FILE", "control list of regional grid files", "(default ctl_ct.txt)"},
    {"-o", option_id::prefix, "PREFIX", "prefix of every output file name", "(default ct_blended)"},
    {"-y", option_id::period, "M1,Y1,M2,Y2", "composite period, month/year to month/year",
     "(default 1,1901,12,2013)", "years within 1901..2020; four numbers in one argument"},
    {"-p", option_id::run_log, "1", "write the run log params.txt", "(default 0: none)"},
    {"-tsv", option_id::tsv, "1|2", "also write the five CPT text composites", "(default 0: none)"},
    {"-varsk", option_id::varsk, "1", "take archive cells of raw source byte 40", "(default 0: excluded)"},
    {"-9", option_id::nodata, "N", "missing-value code, -32768..32767", {}, {}, kDefaultNodata},
    {"--netcdf", option_id::netcdf, "FILE", "also write the composites as NetCDF-4 / CF", "(default none)"},
    {"--netcdf-deflate", option_id::netcdf_deflate, "N", "its deflate level, 0..9", "(default 1)"},
    {"--netcdf-attr", option_id::netcdf_attr, "N=V", "sets global attribute N to V; repeatable",
     "(default none)", "e.g. institution, creator_name, license; not the tool's own"},
    {"--series", option_id::series, "FILE", "also write the extent and area series, CSV", "(default none)"},
    {"--min-obs", option_id::min_obs, "N", "fewest observations of a cell in those", {}, {}, kDefaultMinObs},
    {"--regions", option_id::regions, "FILE", "region mask: a raster of codes or polygons", "(default none)"},
    {"--regions-names", option_id::regions_names, "FILE", "code,name lines naming the raster's codes",
     "(default its flags)"},
    {"--regions-field", option_id::regions_field, "NAME", "the polygons' field that names the region",
     "(default none)"},
    {"--region-series", option_id::region_series, "FILE", "also write the series by region, CSV",
     "(default none)"},
    {"--threads", option_id::threads, "N", "threads of the run, 1..1024", "(default all)"},
    {"--quiet", option_id::quiet, "", "no progress display", ""},
    {"--fsync", option_id::fsync, "", "outputs synced to the disk before and after the renames", ""},
}};

const option_spec* match_option(std::string_view arg) {
  for (const option_spec& o : kOptions) {
    if (o.is_long() ? arg == o.text : arg.substr(0, o.text.size()) == o.text) return &o;
  }
  return nullptr;
}

// The edit distance of two texts (insertions, deletions, changes).
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

[[noreturn]] void refuse_unknown_long_option(std::string_view arg) {
  const std::string_view name = arg.substr(0, arg.find('='));
  std::string_view nearest = "--help";
  size_t best = edit_distance(name, nearest);
  auto consider = [&](std::string_view known) {
    if (edit_distance(name, known) < best) {
      best = edit_distance(name, known);
      nearest = known;
    }
  };
  consider("--version");
  for (const option_spec& o : kOptions) {
    if (o.is_long()) consider(o.text);
  }
  fail("option '" + printable(name) + "'",
       "Unknown option; the nearest is " + std::string(nearest) + " (see icecomp -h)");
}

info_request info_request_of(std::string_view arg) {
  if (arg == "-h" || arg == "--help") return info_request::help;
  if (arg == "--version") return info_request::version;
  return info_request::none;
}

// A value that holds one integer.
template <typename T>
void read_one(std::string_view value, T& target, const std::string& where) {
  const ff_target t[] = {ff_target::of(target)};
  read_free_format(value, t, where);
}

// A name of at most 250 characters; a longer one is cut, with a warning.
std::string take_name(const option_spec& o, std::string_view value, std::vector<std::string>& warnings) {
  if (value.size() > kArgumentChars) {
    warnings.push_back("the value of " + std::string(o.text) + " is longer than 250 characters; cut to 250");
  }
  return text250(value.substr(0, kArgumentChars));
}

// The name of a file that an option asks for: an empty one would leave the
// option without effect and without a word, so it is refused.
std::string take_file_name(const option_spec& o, std::string_view value, std::vector<std::string>& warnings,
                           const std::string& where, const char* to) {
  if (value.empty()) fail(where, std::string("The file name is empty; give the name of the file to ") + to);
  return take_name(o, value, warnings);
}

// NAME=VALUE as a global attribute of the NetCDF file: the name a valid
// one that the tool does not own, the value the rest of the argument.
netcdf_attribute netcdf_attribute_of(std::string_view whole, const std::string& where) {
  const size_t equals = whole.find('=');
  const std::string_view name = whole.substr(0, equals);
  if (equals == std::string_view::npos || !is_attribute_name(name)) {
    fail(where,
         "Not NAME=VALUE with a valid attribute name (a letter, then letters, digits or underscores, at most "
         "256)");
  }
  if (is_tool_owned_attribute(name)) {
    fail(where, "The attribute '" + std::string(name) +
                    "' is written by icecomp from the run and cannot be set; give another name");
  }
  return {std::string(name), std::string(whole.substr(equals + 1))};
}

void take_value(run_settings& s, const option_spec& o, std::string_view whole,
                std::vector<std::string>& warnings) {
  const std::string_view value = whole.substr(0, kArgumentChars);
  const std::string where = "option " + std::string(o.text) + ", value '" + printable(value) + "'";
  switch (o.id) {
    case option_id::ctl_list:
      s.control_list = take_name(o, whole, warnings);
      return;
    case option_id::prefix:
      s.output_prefix = take_name(o, whole, warnings);
      return;
    case option_id::period: {
      composite_period& p = s.period;
      const ff_target t[] = {ff_target::of(p.mm_start), ff_target::of(p.yy_start), ff_target::of(p.mm_end),
                             ff_target::of(p.yy_end)};
      read_free_format(value, t, where);
      return;
    }
    case option_id::run_log:
      return read_one(value, s.run_log_switch, where);
    case option_id::tsv:
      return read_one(value, s.cpt_switch, where);
    case option_id::varsk:
      return read_one(value, s.varsk_switch, where);
    case option_id::nodata:
      return read_one(value, s.nodata_value, where);
    case option_id::netcdf:
      s.netcdf_file = take_file_name(o, whole, warnings, where, "write");
      return;
    case option_id::series:
      s.series_file = take_file_name(o, whole, warnings, where, "write");
      return;
    case option_id::regions:
      s.regions_file = take_file_name(o, whole, warnings, where, "read");
      return;
    case option_id::regions_names:
      s.regions_names_file = take_file_name(o, whole, warnings, where, "read");
      return;
    case option_id::regions_field:
      s.regions_field = take_name(o, whole, warnings);
      return;
    case option_id::region_series:
      s.region_series_file = take_file_name(o, whole, warnings, where, "write");
      return;
    case option_id::netcdf_deflate:
      read_one(value, s.netcdf_deflate, where);
      if (s.netcdf_deflate < 0 || s.netcdf_deflate > 9) fail(where, "The deflate level must lie within 0..9");
      return;
    case option_id::netcdf_attr:
      s.netcdf_attributes.push_back(netcdf_attribute_of(whole, where));
      return;
    case option_id::min_obs:
      read_one(value, s.min_obs, where);
      require_min_obs(s.min_obs, where);
      return;
    case option_id::threads:
      read_one(value, s.threads, where);
      if (s.threads < 1 || s.threads > kMostThreads) fail(where, "The thread count must lie within 1..1024");
      return;
    case option_id::quiet:
    case option_id::fsync:
      return;
  }
}

// "  -i FILE        control list ...        (default ...)": the option and
// its value in 15 columns (long options in 20), the help in 43.
void append_usage_line(std::string& out, const option_spec& o) {
  // Appends `text` padded with blanks to `width` (at least one blank after it).
  auto column = [&out](std::string_view text, size_t width) {
    out.append(text);
    out.append(text.size() < width ? width - text.size() : 1, ' ');
  };
  const size_t head_width = o.is_long() ? 20 : 15;
  std::string head(o.text);
  if (!o.value.empty()) head.append(" ").append(o.value);
  out.append("  ");
  column(head, head_width);
  const std::string fallback = o.number_default == kNoNumberDefault
                                   ? std::string(o.fallback)
                                   : "(default " + std::to_string(o.number_default) + ")";
  if (fallback.empty()) {
    out.append(o.help);
  } else {
    column(o.help, o.is_long() ? 44 : 43);
    out.append(fallback);
  }
  out.push_back('\n');
  if (!o.more.empty()) out.append(2 + head_width, ' ').append(o.more).push_back('\n');
}

// Values that the scan took but that do not do what they seem to.
void check_values(const run_settings& s, std::vector<std::string>& warnings) {
  // A switch is off at 0 and on at 1 (or 2); any other value does nothing.
  auto switch_warning = [&](const char* option, int32_t value, int32_t highest, const char* takes) {
    if (value < 0 || value > highest) {
      warnings.push_back(std::string(option) + " " + std::to_string(value) + " switches nothing (" + option +
                         " takes " + takes + ")");
    }
  };
  switch_warning("-p", s.run_log_switch, 1, "1");
  switch_warning("-tsv", s.cpt_switch, 2, "1 or 2");
  switch_warning("-varsk", s.varsk_switch, 1, "1");
  for (int32_t mm : {s.period.mm_start, s.period.mm_end}) {
    if (mm < 1 || mm > 12) {
      warnings.push_back("the month " + std::to_string(mm) +
                         " of -y lies outside 1..12; the period holds months "
                         "1..12 only");
    }
  }
  if (months_of_period(s.period).empty()) {
    const composite_period& p = s.period;
    warnings.push_back("the period -y " + std::to_string(p.mm_start) + "," + std::to_string(p.yy_start) +
                       "," + std::to_string(p.mm_end) + "," + std::to_string(p.yy_end) +
                       " ends before it begins; the composites hold no month");
  }
  if (s.min_obs != kDefaultMinObs && s.netcdf_file.empty() && s.series_file.empty() &&
      s.region_series_file.empty()) {
    warnings.push_back("--min-obs " + std::to_string(s.min_obs) +
                       " changes nothing without --netcdf, --series or --region-series (the byte grids and "
                       "CPT files take every "
                       "observation)");
  }
  if (!s.regions_file.empty() && s.region_series_file.empty() && s.netcdf_file.empty()) {
    warnings.push_back("--regions is used by --region-series and --netcdf only; no output takes the mask");
  }
  const int v = s.nodata_value;
  const int low = s.nodata().low_byte();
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
  std::vector<std::string>& warnings = warnings_out != nullptr ? *warnings_out : dropped;
  for (size_t i = 0; i < args.size(); ++i) {
    if (info_request r = info_request_of(args[i]); r != info_request::none) return r;
    const std::string_view arg = args[i].substr(0, kArgumentChars);
    // A long option may carry its value after '=' (--netcdf=x.nc).
    std::optional<std::string_view> inline_value;
    const option_spec* o = match_option(arg);
    if (const size_t eq = arg.find('=');
        o == nullptr && arg.starts_with("--") && eq != std::string_view::npos) {
      o = match_option(arg.substr(0, eq));
      if (o != nullptr && o->is_long()) {
        inline_value = args[i].substr(eq + 1);
      } else {
        o = nullptr;
      }
    }
    if (o == nullptr) {
      // A misspelt long option would silently leave its file unwritten;
      // a bare "--" is skipped like any other argument.
      if (arg.starts_with("--") && arg.size() > 2) refuse_unknown_long_option(arg);
      warnings.push_back("the argument '" + printable(arg) + "' is no option; skipped");
      continue;
    }
    if (o->value.empty()) {
      if (inline_value) {
        fail("option " + std::string(o->text), "The option takes no value; give it alone (see icecomp -h)");
      }
      (o->id == option_id::quiet ? s.quiet : s.sync_to_disk) = true;
      continue;
    }
    if (inline_value) {
      take_value(s, *o, *inline_value, warnings);
      continue;
    }
    if (++i == args.size()) {  // no value left: the option changes nothing
      warnings.push_back("the option " + std::string(o->text) + " has no value; ignored");
      break;
    }
    take_value(s, *o, args[i], warnings);
  }
  return info_request::none;
}

// The region options need a mask, and a mask needs a way to name its codes
// only where the reader cannot find one itself.
void check_regions(const run_settings& s) {
  if (!s.regions_file.empty()) return;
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
  if (p.yy_start < kCounterFirstYear || p.yy_end > kCounterLastYear) {
    fail("option -y", "Years of the composite period must lie within 1901..2020");
  }
}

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
      "and mosaic_blended.src in the working directory.\n"
      "Outputs: PREFIX_mea.dat, _num.dat, _max.dat, _min.dat, _src.dat (byte grids);\n"
      "with -tsv the same names ending .tsv (CPT version 10 text); with -p 1 params.txt.\n"
      "Every output is written under a temporary name and renamed when the run is\n"
      "complete: a failed or interrupted run changes no output file.\n"
      "Exit status: 0 complete run, 1 allocation failure, 2 any other error.\n";
  return text;
}

std::string version_text() { return "icecomp " + version_number() + "\n"; }
std::string version_number() { return ICECOMP_VERSION; }

}  // namespace icecomp
