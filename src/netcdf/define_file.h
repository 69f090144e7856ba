// Creates the NetCDF-4 file through libnetcdf: dimensions, coordinates,
// attributes and every variable, with the values of all but the five
// per-cell variables, whose month chunks are written afterwards.
#pragma once

#include <string>

#include "netcdf/source_flags.h"
#include "netcdf/write_netcdf.h"

namespace icecomp {

// Creates `path`, defines and fills it as above and closes it. The per-cell
// variables are chunked one month at a time, with shuffle and deflate at
// content.deflate_level when it is above 0 and no filter otherwise.
void define_netcdf_file(const std::string& path, const std::string& display_name,
                        const netcdf_content& content);

// Opens the finished file at `path` again and gives `source` its
// flag_values and flag_meanings (none when `flags` holds no code).
void add_source_flags(const std::string& path, const std::string& display_name, const source_flags& flags);

}  // namespace icecomp
