/*
 * Quotes arguments where needed and joins them into one line.
 */
#include "base/command_line.h"

#include "base/fixed_format.h"

namespace icecomp {

std::string shell_command_line(std::string_view program, std::span<const std::string_view> args) {
  std::string line(program);
  for (std::string_view a : args) {
    // An empty argument left unquoted would vanish from the line.
    const bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`;&|<>()*?[]#~!{}") == std::string_view::npos;
    line.push_back(' ');
    if (plain) {
      line.append(a);
      continue;
    }
    line.push_back('\'');
    for (const char ch : a) {
      if (ch == '\'') {
        // Nothing can be escaped inside single quotes, so they close and reopen around it.
        line.append("'\\''");
      } else {
        line.push_back(ch);
      }
    }
    line.push_back('\'');
  }
  return printable(line);
}

}  // namespace icecomp
