// The `region` variable of the NetCDF file: the region of every cell of a
// region mask, with the mask's codes and names as CF flags.
#pragma once

#include <string>
#include <vector>

#include "base/region_mask.h"

namespace icecomp {

// The mask's names as one flag_meanings text: blank-separated words, so
// every character other than a letter, digit or one of "_.+-@" becomes "_".
std::string region_flag_meanings(const region_mask& mask);

// Defines the variable (16-bit codes over lat and lon, _FillValue for the
// cells of no region) in the open file `ncid`; returns its id. Failures
// end the run naming `display_name`.
int define_region_variable(int ncid, int lat_dim, int lon_dim, const region_mask& mask, int deflate_level,
                           const std::string& display_name);

// Writes the codes after the definitions have ended.
void write_region_variable(int ncid, int var, const region_mask& mask, const std::string& display_name);

}  // namespace icecomp
