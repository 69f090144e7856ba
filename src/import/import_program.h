// The run of icecomp-import: charts in, one regional grid file and its
// control-list entry out, through one output set.
#pragma once

#include <string_view>
#include <vector>

#include "base/console.h"

namespace icecomp::import {

// Runs the command line `args` (without the program name). `progress`
// receives a progress line per chart (a console that discards when stdout
// is not a terminal); the summary goes to `out`. A failure throws
// fatal_error with nothing changed.
void run_import(const std::vector<std::string_view>& args, console& progress, console& out);

}  // namespace icecomp::import
