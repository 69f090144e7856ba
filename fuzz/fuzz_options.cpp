// The option scan over arbitrary argument vectors, then the period check.
// The input is split into arguments at NUL bytes. The run log is never
// opened: nothing is written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/netcdf_layout.h"
#include "fuzz_support.h"
#include "settings/options.h"

namespace icecomp::fuzz {
namespace {

// An error of the scan names the option and its value, one of those that
// take a number.
bool is_option_where(const std::string& where, std::string_view option) {
  const std::string head = "option " + std::string(option) + ", value '";
  return where.rfind(head, 0) == 0 && where.back() == '\'';
}

bool is_option_where(const std::string& where) {
  for (const char* o :
       {"-y", "-p", "-tsv", "-varsk", "-9", "--netcdf-deflate", "--min-obs", "--netcdf-attr", "--threads"}) {
    if (is_option_where(where, o)) return true;
  }
  return false;
}

void scan(const std::vector<std::string_view>& args) {
  run_settings s;
  info_request r = info_request::none;
  try {
    r = scan_options(s, args);
  } catch (const fatal_error& e) {
    // A misspelt long option, a switch given a value, an empty file name.
    if (e.where().starts_with("option '--") && e.message().starts_with("Unknown option; the nearest is --"))
      return;
    if ((e.where() == "option --quiet" || e.where() == "option --fsync" ||
         e.where() == "option --no-archive") &&
        e.message() == "The option takes no value; give it alone (see icecomp -h)")
      return;
    if (e.message().starts_with("The file name is empty; give the name of the file to ")) {
      for (const char* o : {"--netcdf", "--series", "--regions", "--regions-names", "--region-series"})
        if (is_option_where(e.where(), o)) return;
    }
    require(is_option_where(e.where()), "unexpected where-line '" + e.where() + "'");
    const bool range =
        (is_option_where(e.where(), "--netcdf-deflate") &&
         e.message() == "The deflate level must lie within 0..9") ||
        (is_option_where(e.where(), "--min-obs") &&
         e.message() == "The fewest observations must be an integer of at least 1") ||
        (is_option_where(e.where(), "--netcdf-attr") &&
         (e.message().rfind("Not NAME=VALUE", 0) == 0 || e.message().rfind("The attribute '", 0) == 0)) ||
        (is_option_where(e.where(), "--threads") &&
         e.message() == "The thread count must lie within 1..1024");
    require(range || is_free_format_error(e, 4), "unexpected message '" + e.message() + "'");
    return;
  }
  require(s.control_list.size() <= 250 && s.output_prefix.size() <= 250, "a name longer than 250 characters");
  require(
      s.min_obs >= 1 && s.netcdf_deflate >= 0 && s.netcdf_deflate <= 9 && s.threads >= 0 && s.threads <= 1024,
      "a setting out of its range");
  for (const netcdf_attribute& a : s.netcdf_attributes)
    require(is_attribute_name(a.name) && !is_tool_owned_attribute(a.name), "an attribute name let through");
  if (r != info_request::none) return;
  try {
    check_period(s.period);
  } catch (const fatal_error& e) {
    require(
        e.where() == "option -y" && e.message() == "Years of the composite period must lie within 1850..2100",
        "unexpected period error '" + e.message() + "'");
    return;
  }
  // What the counters can hold: an empty period, or years within 1850..2100.
  require(s.period.inverted() || (s.period.yy_start >= 1850 && s.period.yy_end <= 2100),
          "a period the counters cannot hold");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  size_t start = 0;
  for (size_t k = 0; k <= input.size(); ++k) {
    if (k == input.size() || input[k] == '\0') {
      if (k > start || k < input.size()) args.push_back(input.substr(start, k - start));
      start = k + 1;
    }
  }
  icecomp::fuzz::scan(args);
  return 0;
}
