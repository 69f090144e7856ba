// The free-format reading with each list of targets the tool reads: the
// period (four 32-bit integers), a switch (one 32-bit integer), nodata (one
// 16-bit integer) and a control entry (a name, four 32-bit integers, an
// 8-bit code, two 32-bit years). The input is one line of text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/free_format.h"

namespace icecomp::fuzz {
namespace {

const std::string kWhere = "fuzz line";

// Runs the reading; a fatal error must be one of the reading's own.
template <size_t N>
bool read_line(std::string_view line, const ff_target (&targets)[N]) {
  try {
    read_free_format(line, targets, kWhere);
    return true;
  } catch (const fatal_error& e) {
    require_free_format_error(e, kWhere, static_cast<int>(N));
    return false;
  }
}

void read_period(std::string_view line) {
  int32_t v[4] = {1, 1901, 12, 2013};
  const ff_target t[] = {ff_target::of(v[0]), ff_target::of(v[1]), ff_target::of(v[2]), ff_target::of(v[3])};
  read_line(line, t);
}

void read_switch(std::string_view line) {
  int32_t key = 0;
  const ff_target t[] = {ff_target::of(key)};
  read_line(line, t);
}

void read_nodata(std::string_view line) {
  int16_t nodata = 122;
  const ff_target t[] = {ff_target::of(nodata)};
  read_line(line, t);
}

void read_entry(std::string_view line) {
  std::string fname;
  int32_t col0 = 0, row0 = 0, ncol = 0, nrow = 0, yy_first = 0, yy_last = 0;
  int8_t code = 0;
  const ff_target t[] = {ff_target::of(fname),    ff_target::of(col0),   ff_target::of(row0),
                         ff_target::of(ncol),     ff_target::of(nrow),   ff_target::of(code),
                         ff_target::of(yy_first), ff_target::of(yy_last)};
  if (!read_line(line, t)) return;
  // A name is what a 250-character setting stands for.
  require(fname.size() <= 250, "a name longer than 250 characters");
  require(fname.empty() || fname.back() != ' ', "a name with a trailing blank");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  icecomp::fuzz::read_period(line);
  icecomp::fuzz::read_switch(line);
  icecomp::fuzz::read_nodata(line);
  icecomp::fuzz::read_entry(line);
  return 0;
}
