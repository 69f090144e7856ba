#include "settings/options.h"

#include <array>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/source_counts.h"
#include "settings/free_format.h"

#ifndef ICECOMP_VERSION
#define ICECOMP_VERSION "1.0.0"
#endif

namespace icecomp {

namespace {

// Every command-line argument is taken as a text of this many characters.
constexpr size_t kArgumentChars = 250;

enum class option_id { ctl_list, prefix, period, run_log, tsv, varsk, nodata };

// One option: how the scan knows it and how the usage text shows it.
struct option_spec {
  std::string_view text;  // compared over its whole length, as a prefix
  option_id id;
  std::string_view value;      // the value's placeholder in the usage
  std::string_view help;       // what it does
  std::string_view fallback;   // its default, in the usage
  std::string_view more = {};  // a second usage line, if any
};

// Tried in this order; the first whose text begins the argument decides.
constexpr std::array<option_spec, 7> kOptions = {{
    {"-i", option_id::ctl_list, "FILE", "control list of regional grid files", "(default ctl_ct.txt)"},
    {"-o", option_id::prefix, "PREFIX", "prefix of every output file name", "(default ct_blended)"},
    {"-y", option_id::period, "M1,Y1,M2,Y2", "composite period, month/year to month/year",
     "(default 1,1901,12,2013)", "years within 1901..2020; four numbers in one argument"},
    {"-p", option_id::run_log, "1", "write the run log params.txt", "(default 0: none)"},
    {"-tsv", option_id::tsv, "1|2", "also write the five CPT text composites", "(default 0: none)"},
    {"-varsk", option_id::varsk, "1", "take archive cells of raw source byte 40", "(default 0: excluded)"},
    {"-9", option_id::nodata, "N", "missing-value code, -32768..32767", "(default 122)"},
}};

const option_spec* match_option(std::string_view arg) {
  for (const option_spec& o : kOptions) {
    if (arg.substr(0, o.text.size()) == o.text) return &o;
  }
  return nullptr;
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

void take_value(run_settings& s, const option_spec& o, std::string_view value) {
  const std::string where = "option " + std::string(o.text) + ", value '" + printable(value) + "'";
  switch (o.id) {
    case option_id::ctl_list:
      s.control_list = text250(value);
      return;
    case option_id::prefix:
      s.output_prefix = text250(value);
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
  }
}

// "  -i FILE        control list ...        (default ...)": the option and
// its value in 15 columns, the help in 43.
void append_usage_line(std::string& out, const option_spec& o) {
  std::string head = std::string(o.text) + " " + std::string(o.value);
  std::string help(o.help);
  out += "  " + head + std::string(head.size() < 15 ? 15 - head.size() : 1, ' ');
  out += help + std::string(help.size() < 43 ? 43 - help.size() : 1, ' ');
  out += std::string(o.fallback) + "\n";
  if (!o.more.empty()) out += std::string(17, ' ') + std::string(o.more) + "\n";
}

}  // namespace

info_request scan_options(run_settings& s, std::span<const std::string_view> args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (info_request r = info_request_of(args[i]); r != info_request::none) return r;
    const option_spec* o = match_option(args[i].substr(0, kArgumentChars));
    if (o == nullptr) continue;
    if (++i == args.size()) break;  // no value left: the option changes nothing
    take_value(s, *o, args[i].substr(0, kArgumentChars));
  }
  return info_request::none;
}

void check_period(const composite_period& p) {
  if (p.inverted()) return;  // an empty period holds no year at all
  if (p.yy_start < kCounterFirstYear || p.yy_end > kCounterLastYear) {
    fail("option -y", "Years of the composite period must lie within 1901..2020");
  }
}

scanned_options read_options(std::span<const std::string_view> args) {
  scanned_options result;
  result.request = scan_options(result.settings, args);
  if (result.request == info_request::none) check_period(result.settings.period);
  return result;
}

std::string usage_text() {
  std::string text =
      "Usage: icecomp [option value]...\n"
      "Builds monthly composite sea-ice concentration grids north of 45 N (1440 x 180\n"
      "cells of 0.25 degrees) from regional ice-chart grids and the blended archive.\n"
      "\n"
      "Options (each takes the next argument as its value; the last one given wins):\n";
  for (const option_spec& o : kOptions) append_usage_line(text, o);
  text +=
      "  -h, --help     show this text;  --version  show the version\n"
      "\n"
      "Inputs: the control list; the regional grid files it names; mosaic_blended.dat\n"
      "and mosaic_blended.src in the working directory.\n"
      "Outputs: PREFIX_mea.dat, _num.dat, _max.dat, _min.dat, _src.dat (byte grids);\n"
      "with -tsv the same names ending .tsv (CPT version 10 text); with -p 1 params.txt.\n"
      "Exit status: 0 complete run, 1 allocation failure, 2 any other error.\n";
  return text;
}

std::string version_text() { return "icecomp " ICECOMP_VERSION "\n"; }

}  // namespace icecomp
