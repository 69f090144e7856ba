/*
 * Flushes the console, then writes the warning to stderr as one prebuilt line and flushes that
 * too.
 */
#include "base/warning.h"

#include <cstdio>
#include <string>

#include "base/program_name.h"

namespace icecomp {

void warn(console& con, std::string_view text) {
  con.flush();
  const std::string line = std::string(program_name()) + ": warning: " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace icecomp
