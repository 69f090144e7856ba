// The command line of icecomp-import (usage: `usage_text`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_settings.h"

namespace icecomp::import {

// What the command line asks for: settings to run, or the usage text.
struct parsed_command {
  bool help = false;
  import_settings settings;
};

// Reads the arguments (without the program name). Options take their value
// as the next argument or after '=' (--code=50). A missing or malformed
// value, an unknown option (named with the nearest known one), no --out, no
// --code or no chart ends the run (status 2) naming the option. Names holding control characters are
// refused: the regional file's name goes into the control list as a line
// of its own, and a line end inside it would add lines.
parsed_command parse_import_options(const std::vector<std::string_view>& args);

std::string usage_text();

}  // namespace icecomp::import
