// The progress line: a name, a blank and a date as YYYY-MM-DD, followed by
// as many backspaces as characters, so that the next one overwrites it
// (doc/formats.md, "Console").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/console.h"

namespace icecomp {

// Appends the progress text for `name` (trailing blanks removed) and the
// date: year in 4, month and day in 2 characters with leading zeros, a field
// that does not fit (negative or too wide) as asterisks; then L + 11
// backspaces, whatever the length of the name.
void append_progress(std::string& out, std::string_view name, int32_t year, int32_t month, int32_t day);
void show_progress(console& con, std::string_view name, int32_t year, int32_t month, int32_t day);

}  // namespace icecomp
