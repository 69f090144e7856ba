/*
 * Turns a region mask into a NetCDF variable in two steps. define_region_variable creates it with
 * its fill value and CF flag attributes and returns its id, and write_region_variable later uses
 * that id to store one code per cell. Both map a region to the same code, so the data agree with
 * flag_values.
 */
#include "netcdf/region_variable.h"

#include <netcdf.h>

#include <cstring>
#include <string>
#include <vector>

#include "netcdf/netcdf_errors.h"

namespace icecomp {

namespace {

bool meaning_char(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         std::strchr("_.+-@", ch) != nullptr;
}

}  // namespace

// Works byte by byte: "North Sea (east)" becomes "North_Sea__east_", and a two-byte UTF-8 letter
// becomes two underscores. Without this, a blank inside a name would split it into two flag words.
std::string region_flag_meanings(const region_mask& mask) {
  std::string text;
  for (const region_def& r : mask.regions) {
    if (!text.empty()) text += ' ';
    for (const char ch : r.name) text += meaning_char(ch) ? ch : '_';
  }
  return text;
}

int define_region_variable(int ncid, int lat_dim, int lon_dim, const region_mask& mask, int deflate_level,
                           const std::string& display_name) {
  const auto check = [&](int status, std::string_view step) { check_nc(status, display_name, step); };
  const int dims[] = {lat_dim, lon_dim};
  int var = -1;
  check(nc_def_var(ncid, "region", NC_SHORT, 2, dims, &var), "defining variable region");
  // The two ones switch on the shuffle and deflate filters; at level 0 the variable gets neither.
  if (deflate_level > 0) check(nc_def_var_deflate(ncid, var, 1, 1, deflate_level), "compressing region");
  const short fill = static_cast<short>(kRegionCodeFill);
  check(nc_def_var_fill(ncid, var, NC_FILL, &fill), "fill value of region");
  const auto text = [&](const char* name, const std::string& value) {
    check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()), std::string("attribute ") + name);
  };
  text("long_name", "region of the cell");
  std::vector<short> codes;
  // Same order as region_flag_meanings, since CF pairs the nth value with the nth word.
  for (const region_def& r : mask.regions) codes.push_back(static_cast<short>(r.code));
  check(nc_put_att_short(ncid, var, "flag_values", NC_SHORT, codes.size(), codes.data()),
        "attribute flag_values");
  text("flag_meanings", region_flag_meanings(mask));
  text("comment",
       "The region holding the largest share of the cell's area in the region mask; _FillValue where "
       "the cell lies in no region");
  text("grid_mapping", "crs");
  return var;
}

void write_region_variable(int ncid, int var, const region_mask& mask, const std::string& display_name) {
  // Every cell starts as fill, so cells of no region need no further step.
  std::vector<short> codes(mask.cell_region.size(), static_cast<short>(kRegionCodeFill));
  for (size_t k = 0; k < codes.size(); ++k) {
    // cell_region holds a position in mask.regions, not a code: a cell holding 2 is written as
    // regions[2].code.
    const int16_t r = mask.cell_region[k];
    if (r != kNoRegion) codes[k] = static_cast<short>(mask.regions[static_cast<size_t>(r)].code);
  }
  // Writes the whole variable, so the mask must have one entry per cell, with longitude varying
  // fastest.
  check_nc(nc_put_var_short(ncid, var, codes.data()), display_name, "writing region");
}

}  // namespace icecomp
