// Reads the extent and area series that a composite run writes as CSV.
#pragma once

#include <string>
#include <vector>

#include "map/month_grid.h"

namespace icecomp::map {

struct series_month {
  year_month when;
  // False for a month with no observed cell: its extent and area fields
  // are empty (and read here as 0); a plot leaves a gap there.
  bool measured = true;
  double extent_km2 = 0;
  double area_km2 = 0;
  double observed_fraction = -1;  // share of the grid observed, -1 where the file has no such column
};

// The rows of the series file: a header line naming at least the columns
// year, month, extent_km2 and area_km2 (found by name), then one row per
// month. A missing file, a missing column, a row with too few fields or a
// field that is no number (an empty extent or area is a month measured
// nothing) ends the run naming the file and line.
std::vector<series_month> read_series_csv(const std::string& path);

}  // namespace icecomp::map
