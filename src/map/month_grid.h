// One month of one field of a composite, as read from a byte-grid file or
// the NetCDF file: what a map draws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/grid.h"
#include "map/map_kind.h"

namespace icecomp::map {

struct year_month {
  int32_t year = 0;
  int month = 0;  // 1..12
  friend bool operator==(const year_month&, const year_month&) = default;
};

// "YYYY-MM".
std::string format_year_month(year_month ym);

struct month_grid {
  map_kind kind = map_kind::mean;
  year_month when;
  std::string file;  // the file read, for the map's title
  // kCells values, column fastest, row 1 (90.00 N) first; meaningful only
  // where `present` is 1. Concentrations 0..101, counts, source codes.
  std::vector<int32_t> value = std::vector<int32_t>(kCells, 0);
  std::vector<uint8_t> present = std::vector<uint8_t>(kCells, 0);
  // Labels of source codes that the file itself names (NetCDF flags);
  // codes missing here are labelled from the source table.
  std::map<int, std::string> source_labels;
};

}  // namespace icecomp::map
