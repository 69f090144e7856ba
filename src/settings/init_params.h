// Defaults, the option scan and the opening of the run log.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/data_def.h"

namespace icecomp {

// Assigns every default, scans `args` (the arguments after the program
// name) left to right, checks the composite period (a non-empty period must
// lie within 1901..2020) and, when key_params is 1, opens the run log and
// writes its two header lines.
//
// Options, matched by prefix in this order: -i (control list), -o (output
// prefix), -y (period: four integers in one argument), -p (run log), -tsv
// (CPT writer), -varsk (archive byte 40), -9 (nodata). Each consumes the
// next argument as its value whatever it holds; an option that is the last
// argument leaves its variables alone; every other argument is skipped.
//
// An argument in option position that is exactly "-h" or "--help" ends the
// scan and returns info_request::help; "--version" returns version. Nothing
// is opened then.
enum class info_request { none, help, version };
info_request init_params(data_def& s, std::span<const std::string_view> args);

// The defaults alone (used by init_params and by tests).
void assign_defaults(data_def& s);

// The pieces of init_params, in the order it calls them after the defaults.
// The option scan alone, on top of the settings `s` already holds; the
// result is that of init_params.
info_request scan_options(data_def& s, std::span<const std::string_view> args);
// Ends the run when a non-empty period (yy_start <= yy_end) has a year
// outside 1901..2020, the years the counters keep.
void check_period(const data_def& s);
// Opens fn_params as the run log, replacing any earlier file, and writes the
// two header lines.
void open_run_log(data_def& s);

// The two run-log header lines, without their line ends.
std::string header_line1(const data_def& s);
std::string header_line2(const data_def& s);

}  // namespace icecomp
