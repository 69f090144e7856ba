/*
 * Writes a month zero-padded: year 1971, month 3 gives "1971-03".
 */
#include "map/month_grid.h"

#include <cstdio>

namespace icecomp::map {

std::string format_year_month(year_month ym) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", static_cast<int>(ym.year), ym.month);
  return text;
}

}  // namespace icecomp::map
