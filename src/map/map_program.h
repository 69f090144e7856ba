// The program icecomp-map: reads the options and the input, draws, writes
// the PNG.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace icecomp::map {

// Runs icecomp-map on `args` (without the program name), printing the usage
// or the name of the picture written to `out`. Every failure throws
// fatal_error.
void run_map_program(const std::vector<std::string_view>& args, std::FILE* out);

}  // namespace icecomp::map
