// The command line: the option table, the scan, the period check and the
// usage text, all from one table of options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/run_settings.h"

namespace icecomp {

// An argument in option position that is exactly "-h" or "--help" ends the
// scan with `help`, "--version" with `version`.
enum class info_request { none, help, version };

struct scanned_options {
  info_request request = info_request::none;
  run_settings settings;
  // What the scan skipped or took with doubt, one line each, without the
  // "icecomp: warning: " that the run puts before them.
  std::vector<std::string> warnings;
};

// The defaults, then `args` (the arguments after the program name) scanned
// left to right, then the checks. The long options (--netcdf,
// --netcdf-deflate, --min-obs, --series, --quiet, --fsync) are matched
// whole, and also take their value after '=' (--netcdf=x.nc); an unknown
// "--name" ends the run naming the nearest long option. The others are
// matched by prefix in table order (-i, -o, -y, -p, -tsv, -varsk, -9), so
// "-input" is "-i" and "-tsv2" is "-tsv". An option with a value consumes
// the next argument as its value whatever it holds (only its first 250
// characters); an option that is the last argument changes nothing; every
// other argument (a bare "--" too) is skipped. An empty --netcdf or
// --series name is refused. A non-empty period must lie within
// 1850..2100, --min-obs must be at least 1 and --netcdf-deflate within
// 0..9. Opens no file.
scanned_options read_options(std::span<const std::string_view> args);

// The scan alone, on top of `settings`.
info_request scan_options(run_settings& settings, std::span<const std::string_view> args,
                          std::vector<std::string>* warnings = nullptr);
// Ends the run when a non-empty period has a year outside 1850..2100, the
// years the counters keep.
void check_period(const composite_period& period);

std::string usage_text();
std::string version_text();
// The version alone ("1.0.0").
std::string version_number();

}  // namespace icecomp
