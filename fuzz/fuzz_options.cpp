// The option scan over arbitrary argument vectors, then the period check.
// The input is split into arguments at NUL bytes. The run log is never
// opened: nothing is written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/init_params.h"
#include "fuzz_support.h"

namespace icecomp::fuzz {
namespace {

// An error of the scan names the option and its value, one of the seven.
bool is_option_where(const std::string& where) {
  for (const char* o : {"-y", "-p", "-tsv", "-varsk", "-9"}) {
    const std::string head = std::string("option ") + o + ", value '";
    if (where.rfind(head, 0) == 0 && where.back() == '\'') return true;
  }
  return false;
}

void scan(data_def& s, const std::vector<std::string_view>& args) {
  assign_defaults(s);
  info_request r = info_request::none;
  try {
    r = scan_options(s, args);
  } catch (const fatal_error& e) {
    require(is_option_where(e.where()), "unexpected where-line '" + e.where() + "'");
    require(is_free_format_error(e, 4), "unexpected message '" + e.message() + "'");
    return;
  }
  require(s.fn_ctl_list.size() <= 250 && s.fn_dat.size() <= 250, "a name longer than 250 characters");
  if (r != info_request::none) return;
  try {
    check_period(s);
  } catch (const fatal_error& e) {
    require(
        e.where() == "option -y" && e.message() == "Years of the composite period must lie within 1901..2020",
        "unexpected period error '" + e.message() + "'");
    return;
  }
  // What the counters can hold: an empty period, or years within 1901..2020.
  require(s.yy_start > s.yy_end || (s.yy_start >= 1901 && s.yy_end <= 2020),
          "a period the counters cannot hold");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static icecomp::data_def s(-1);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  size_t start = 0;
  for (size_t k = 0; k <= input.size(); ++k) {
    if (k == input.size() || input[k] == '\0') {
      if (k > start || k < input.size()) args.push_back(input.substr(start, k - start));
      start = k + 1;
    }
  }
  icecomp::fuzz::scan(s, args);
  return 0;
}
