/*
 * Turns the command line into generator_options in one pass from left to right, starting from the
 * defaults in the struct. parse_options handles the plain flags itself and hands each name with
 * its value to apply, which checks the value and stores it or returns a message. An empty message
 * means success, and the first other one ends the pass. A later argument overwrites what an
 * earlier one set, so their order matters.
 */
#include "options.h"

#include <charconv>
#include <string_view>

namespace icecomp_example {

namespace {

// The years the composite can hold.
constexpr int min_year = 1901;
constexpr int max_year = 2020;

// The number must fill the whole text: for "12x" from_chars stops at the x, ptr differs from end
// and the result is false. Empty text, a leading space or a plus sign fail too.
template <typename T>
bool parse_number(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

std::string apply(generator_options& o, std::string_view name, std::string_view value) {
  if (name == "--out") {
    if (value.empty()) return "--out needs a folder name";
    o.out_dir = std::string(value);
  } else if (name == "--seed") {
    if (!parse_number(value, o.seed))
      return "--seed needs a whole number from 0 up, not '" + std::string(value) + "'";
  } else if (name == "--years") {
    const std::size_t comma = value.find(',');
    int first = 0;
    int last = 0;
    // The npos test has to come first, since npos + 1 wraps to 0 and the second parse would read
    // the whole text. "1965,1975,1980" is refused because ",1980" is left over.
    if (comma == std::string_view::npos || !parse_number(value.substr(0, comma), first) ||
        !parse_number(value.substr(comma + 1), last)) {
      return "--years needs two years as Y1,Y2, not '" + std::string(value) + "'";
    }
    if (first < min_year || last > max_year || first > last) {
      return "--years needs " + std::to_string(min_year) + " <= Y1 <= Y2 <= " + std::to_string(max_year);
    }
    o.first_year = first;
    o.last_year = last;
  } else if (name == "--size") {
    double size = 0;
    // Written as !(size > 0) so that a NaN, which from_chars can read from "nan", is refused as
    // well; infinity fails the upper limit.
    if (!parse_number(value, size) || !(size > 0) || size > 1000) {
      return "--size needs a number above 0 (at most 1000), not '" + std::string(value) + "'";
    }
    o.size = size;
  }
  return {};
}

// Keep this list in step with the branches of apply: a name found only here would be accepted and
// have no effect.
bool takes_value(std::string_view name) {
  return name == "--out" || name == "--seed" || name == "--years" || name == "--size";
}

}  // namespace

parsed_options parse_options(int argc, const char* const* argv) {
  parsed_options result;
  generator_options& o = result.options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Returns before the check for --out, so help needs no folder.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      return result;
    }
    if (arg == "--noisy") {
      o.noisy = true;
      continue;
    }
    // Sets the same fields as --years and --size: "--full --size 2" ends with size 2, "--size 2
    // --full" with size 1.
    if (arg == "--full") {
      o.first_year = 1901;
      o.last_year = 2013;
      o.size = 1;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    // Splits at the first equals sign, so "--out=a=b" names the folder a=b.
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    if (!takes_value(name)) {
      result.error = "unknown argument '" + std::string(arg) + "'";
      return result;
    }
    // Only a name without an equals sign takes the next argument, and ++i keeps the loop from
    // reading it again as an option. "--size=" therefore passes on an empty value, which apply
    // refuses.
    if (equals == std::string_view::npos) {
      if (i + 1 >= argc) {
        result.error = std::string(name) + " needs a value";
        return result;
      }
      value = argv[++i];
    }
    result.error = apply(o, name, value);
    if (!result.error.empty()) return result;
  }
  // Checked after the loop because --out may stand anywhere on the line.
  if (o.out_dir.empty()) result.error = "--out DIR is required";
  return result;
}

std::string usage_text() {
  return R"(Usage: icecomp-example --out DIR [--seed N] [--years Y1,Y2] [--size F] [--full] [--noisy]

Writes a complete example input set for icecomp into DIR (created if missing):
  ctl_ct.txt                          control list, one entry per regional file
  *.grd                               regional ice-chart grid files, weekly records
  mosaic_blended.dat, mosaic_blended.src
                                      blended archive, one record per month up to 1971
Run icecomp inside DIR to composite it.

Options:
  --out DIR       folder to write into (required)
  --seed N        seed of the ice fields (default 1); the same seed and options
                  always give the same bytes
  --years Y1,Y2   span of years of the charts and the archive (default 1965,1975),
                  within 1901..2020
  --size F        size factor (default 1): charts come every 7/F days (at most
                  daily); above 1 further chart series are added, up to 20
                  control entries at 2; at 2 and above the archive holds 2 records
                  a month, at 3 and above 3. 0.1 makes a tiny test fixture.
  --full          the full-scale input: --years 1901,2013 --size 1 (about 1.1 GB);
                  later options still override it
  --noisy         every concentration scattered by up to 5 percent either way
                  and 3 % of the sea cells charted as land, which compresses far
                  worse (a workload for the NetCDF file's deflate)
  -h, --help      print this text and exit
)";
}

}  // namespace icecomp_example
