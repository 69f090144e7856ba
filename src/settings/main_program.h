// The fixed run sequence: settings, control list, store, regional files,
// blended archive, statistics, finalisation, byte-grid files, CPT files.
#pragma once

#include <span>
#include <string_view>

#include "base/data_def.h"

namespace icecomp {

// Runs the whole sequence on `s`; returns normally after a complete run
// (exit status 0), throws fatal_error otherwise. Files still open are
// closed, checked, before it returns.
void run_main_program(data_def& s, std::span<const std::string_view> args);

}  // namespace icecomp
