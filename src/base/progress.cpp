#include "base/progress.h"

#include "base/fixed_format.h"

namespace icecomp {

void append_progress(std::string& out, std::string_view name, int32_t year, int32_t month, int32_t day) {
  std::string_view shown = trim_trailing_blanks(name);
  const size_t start = out.size();
  out.append(shown);
  out.push_back(' ');
  append_zero_padded(out, year, 4);
  out.push_back('-');
  append_zero_padded(out, month, 2);
  out.push_back('-');
  append_zero_padded(out, day, 2);
  // As many backspaces as characters, however long the name, so the cursor
  // always returns to the start of the line.
  out.append(out.size() - start, '\b');
}

void show_progress(console& con, std::string_view name, int32_t year, int32_t month, int32_t day) {
  std::string text;
  text.reserve(2 * (name.size() + 11));
  append_progress(text, name, year, month, day);
  con.put(text);
}

}  // namespace icecomp
