/*
 * Fills a data_def with defaults, lays the command-line values over them and starts the run log
 * when asked. An argument in option position is looked up in two tables, and the argument after it
 * goes to take_value, which writes straight into the settings. init_params fixes the order:
 * defaults come first because they would overwrite what the scan stores, the period check follows
 * the scan because a later -y replaces an earlier one, and the log comes last because its header
 * prints the final values.
 */
#include "settings/init_params.h"

#include <array>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "settings/free_format.h"

namespace icecomp {

namespace {

// Every command-line argument is taken as a text of this many characters.
constexpr size_t kArgumentChars = 250;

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
  min_obs
};

struct option_spec {
  std::string_view text;  // compared over its whole length, as a prefix
  option_id id;
};

// Tried in this order; the first whose text begins the argument decides,
// so "-input" is "-i" and "-tsv2" is "-tsv".
constexpr std::array<option_spec, 7> kOptions = {{
    {"-i", option_id::ctl_list},
    {"-o", option_id::prefix},
    {"-y", option_id::period},
    {"-p", option_id::run_log},
    {"-tsv", option_id::tsv},
    {"-varsk", option_id::varsk},
    {"-9", option_id::nodata},
}};

// Long options, matched whole (not as prefixes), before the table above;
// no short option begins with "--", so they change no other match.
constexpr std::array<option_spec, 3> kLongOptions = {{
    {"--netcdf", option_id::netcdf},
    {"--netcdf-deflate", option_id::netcdf_deflate},
    {"--min-obs", option_id::min_obs},
}};

// The result points into one of the constant tables, so it stays valid for the whole run; null
// means no option. An argument shorter than an option's text cannot match it: "-ts" equals neither
// "-tsv" nor any other row and gives null.
const option_spec* match_option(std::string_view arg) {
  for (const option_spec& o : kLongOptions) {
    if (arg == o.text) return &o;
  }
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

void take_value(data_def& s, const option_spec& o, std::string_view value) {
  // Built before the switch so that a refusal in any case below can name both the option and the
  // value.
  const std::string where = "option " + std::string(o.text) + ", value '" + printable(value) + "'";
  switch (o.id) {
    case option_id::ctl_list:
      s.fn_ctl_list = text250(value);
      return;
    case option_id::prefix:
      s.fn_dat = text250(value);
      return;
    case option_id::period: {
      // The targets stand in the order of the numbers in the argument: "1,1979,12,2012" gives
      // start month 1, start year 1979, end month 12, end year 2012.
      const ff_target t[] = {ff_target::of(s.mm_start), ff_target::of(s.yy_start), ff_target::of(s.mm_end),
                             ff_target::of(s.yy_end)};
      read_free_format(value, t, where);
      return;
    }
    case option_id::run_log:
      return read_one(value, s.key_params, where);
    case option_id::tsv:
      return read_one(value, s.key_tsv, where);
    case option_id::varsk:
      return read_one(value, s.key_varsk, where);
    case option_id::nodata:
      return read_one(value, s.nodata, where);
    case option_id::netcdf:
      s.fn_netcdf = text250(value);
      return;
    case option_id::netcdf_deflate:
      read_one(value, s.netcdf_deflate, where);
      if (s.netcdf_deflate < 0 || s.netcdf_deflate > 9) fail(where, "The deflate level must lie within 0..9");
      return;
    case option_id::min_obs:
      read_one(value, s.min_obs, where);
      if (s.min_obs < 1) fail(where, "The minimum number of observations must be an integer of at least 1");
      return;
  }
}

}  // namespace

void assign_defaults(data_def& s) {
  s.nodata = 122;
  s.fn_dat = "ct_blended";
  s.mm_start = 1;
  s.yy_start = 1901;
  s.mm_end = 12;
  s.yy_end = 2013;
  s.fn_ctl_list = "ctl_ct.txt";
  s.fn_ctl_num = 0;
  s.fn_params = "params.txt";
  s.key_params = 0;
  s.key_tsv = 0;
  s.key_varsk = 0;
  s.src = kSourceCodes;
  s.fn_netcdf.clear();
  s.netcdf_deflate = 1;
  s.min_obs = 1;
}

// The argument after an option is taken as its value before it could be tested as a request, so
// "-o --help" sets the prefix to "--help" and the scan goes on. When a request does end the scan,
// settings taken before it stay changed.
info_request scan_options(data_def& s, std::span<const std::string_view> args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (info_request r = info_request_of(args[i]); r != info_request::none) return r;
    const option_spec* o = match_option(args[i].substr(0, kArgumentChars));
    if (o == nullptr) continue;
    // The increment moves from the option to its value; the loop's own increment then moves past
    // the value to the next option.
    if (++i == args.size()) break;  // no value left: the option changes nothing
    take_value(s, *o, args[i].substr(0, kArgumentChars));
  }
  return info_request::none;
}

void check_period(const data_def& s) {
  // Only the years are compared, so a period from 12/2000 to 1/2000 still goes through the range
  // check below.
  if (s.yy_start > s.yy_end) return;  // an empty period holds no year at all
  if (s.yy_start < kCounterFirstYear || s.yy_end > kCounterLastYear) {
    fail("option -y", "Years of the composite period must lie within 1901..2020");
  }
}

void open_run_log(data_def& s) {
  s.unit_params.open(s.fn_params, "run log");
  s.log_line(header_line1(s));
  s.log_line(header_line2(s));
}

std::string header_line1(const data_def& s) {
  std::string line = " nodata_val:";
  append_int(line, s.nodata, 5);
  return line;
}

std::string header_line2(const data_def& s) {
  std::string line = " mm_start, yy_start, mm_end, yy_end:";
  // The values must keep the order named in the label above.
  for (int32_t v : {s.mm_start, s.yy_start, s.mm_end, s.yy_end}) append_int(line, v, 5);
  return line;
}

// A request returns before the period is checked, so a bad -y followed by --help still yields the
// help.
info_request init_params(data_def& s, std::span<const std::string_view> args) {
  assign_defaults(s);
  if (info_request r = scan_options(s, args); r != info_request::none) return r;
  check_period(s);
  if (s.key_params == 1) open_run_log(s);
  return info_request::none;
}

}  // namespace icecomp
