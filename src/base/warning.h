// Warnings: one line each on stderr, the program's name (base/program_name.h),
// ": warning: " and the text. The run goes on as it would without them.
#pragma once

#include <string_view>

#include "base/console.h"

namespace icecomp {

// Shows what the console holds first, so that the warning appears after the
// progress text that led to it.
void warn(console& con, std::string_view text);

}  // namespace icecomp
