/*
 * Builds run-log lines by appending numbers to a label or file name in fields of width 5, so 122
 * becomes two spaces and its digits.
 */
#include "settings/settings_log.h"

#include "base/fixed_format.h"

namespace icecomp {

std::string header_line1(missing_code nodata) {
  std::string line = " nodata_val:";
  append_int(line, nodata.value(), 5);
  return line;
}

std::string header_line2(const composite_period& p) {
  std::string line = " mm_start, yy_start, mm_end, yy_end:";
  for (int32_t v : {p.mm_start, p.yy_start, p.mm_end, p.yy_end}) append_int(line, v, 5);
  return line;
}

std::string entry_echo_line(const ctl_entry& e) {
  std::string line = e.fname;
  // The casts give the braced list one element type, which the loop needs to deduce it.
  for (int32_t v : {int32_t{e.col0}, int32_t{e.row0}, int32_t{e.ncol}, int32_t{e.nrow}, int32_t{e.src_code},
                    int32_t{e.yy_first}, int32_t{e.yy_last}}) {
    append_int(line, v, 5);
  }
  return line;
}

}  // namespace icecomp
