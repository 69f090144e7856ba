// The command line of icecomp-map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/missing_code.h"
#include "map/map_kind.h"
#include "map/month_grid.h"

namespace icecomp::map {

inline constexpr int kDefaultWidth = 1000;
inline constexpr int kMinWidth = 200;
inline constexpr int kMaxWidth = 6000;

struct map_options {
  bool help = false;
  std::string input;                // PREFIX, FILE.nc or (with --series) FILE.csv
  bool series = false;              // plot the series CSV
  std::optional<year_month> month;  // the file's first month when absent
  std::optional<map_kind> kind;     // mea when absent
  std::string output;               // derived from the input when empty
  int width = kDefaultWidth;
  std::string crs;              // kDefaultCrs when empty
  int nodata = kDefaultNodata;  // low 8 bits mark empty byte-grid cells
  std::string coast;            // --coast: a line or polygon layer to draw as coastlines ("" none)
  std::string regions;          // --regions: region polygons to outline and name ("" none)
  std::string regions_field;    // --regions-field: the field naming them ("" the first text field)
  std::string regions_names;    // --regions-names: code,name lines for a raster mask ("" its flags)
  int threads = 0;              // --threads: threads of the drawing, 1..1024 (0 every core)
};

// Reads the arguments (without the program name). Options take their value
// as the next argument or after '=' (--month=1971-03). An unknown option
// (named with the nearest known one), a missing or bad value, or no input
// (or two) ends the run naming the option, status 2.
map_options parse_map_options(const std::vector<std::string_view>& args);

// The usage text of --help.
std::string map_usage();

}  // namespace icecomp::map
