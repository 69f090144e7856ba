// A program's command line as a shell would take it back, for the record
// an output keeps of how it was made (the NetCDF file's `history`).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace icecomp {

// `program` and each of `args`, one blank apart. An argument is written as
// it is when it is not empty and holds none of the characters a shell
// treats specially, else in single quotes (a quote in it as '\''). Control
// characters show as '?', so that the line stays one line.
std::string shell_command_line(std::string_view program, std::span<const std::string_view> args);

}  // namespace icecomp
