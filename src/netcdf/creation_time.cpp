// The creation time stamp of the file.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "netcdf/calendar.h"
#include "netcdf/write_netcdf.h"

namespace icecomp {

namespace {

// 9999-12-31T23:59:59Z: the last time a four-digit year can show.
constexpr int64_t kLastSecond = 253402300799;

}  // namespace

// SOURCE_DATE_EPOCH, when set, replaces the clock, so that repeated runs can carry the same stamp.
// A malformed value ends the run and does not fall back to the clock.
std::string creation_time_utc() {
  if (const char* env = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string_view text(env);
    int64_t seconds = -1;
    // from_chars stops at the first character that does not fit, so end is compared with the
    // text's end: "12x" parses as 12 and is still refused. A leading blank or plus sign is refused
    // too.
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || err != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > kLastSecond) {
      fail("environment variable SOURCE_DATE_EPOCH, value '" + printable(text) + "'",
           "Not a whole number of seconds since 1970-01-01 (0.." + std::to_string(kLastSecond) +
               "); set it to such a number or unset it");
    }
    return iso_utc(seconds);
  }
  const auto now = std::chrono::system_clock::now();
  return iso_utc(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

}  // namespace icecomp
