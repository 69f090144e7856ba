// Reads one month of one field of the composite's NetCDF file.
#pragma once

#include <optional>
#include <string>

#include "map/map_kind.h"
#include "map/month_grid.h"

namespace icecomp::map {

// The variable holding a kind: ice_conc, nobs, ice_conc_max, ice_conc_min,
// source.
std::string_view netcdf_variable(map_kind kind);

// Month `when` (or the first) of the kind's variable, dims (time, lat, lon)
// on the composite grid, `time` in days since 1900-01-01. Cells holding the
// variable's fill value are empty. The source variable's flag_values and
// flag_meanings label its codes. A file that cannot be read, a variable
// that is missing or has other dims, or a month the file lacks ends the run
// naming the file.
month_grid read_netcdf_month(const std::string& path, map_kind kind, std::optional<year_month> when);

}  // namespace icecomp::map
