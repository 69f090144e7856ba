/*
 * Picks the numbers out of free text by trying strtod at a position and stepping one character on
 * where none starts.
 */
#include "import/metadata_numbers.h"

#include <cstdlib>

namespace icecomp::import {

std::vector<double> numbers_in(const char* text) {
  std::vector<double> out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0';) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end != p) {
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

}  // namespace icecomp::import
