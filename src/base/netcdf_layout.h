// The NetCDF file's layout: the names, types and fill values of its
// variables, the flag tables of the status variable and the attributes the
// tool owns. Shared by the writer (netcdf/), the readers (map/) and the
// option that adds global attributes (settings/).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace icecomp {

// Coordinates and their bounds. lat and lon are the cells' centres (as
// base/grid_geometry.h gives them), the bounds their edges.
inline constexpr const char* kNcTime = "time";
inline constexpr const char* kNcTimeBounds = "time_bnds";
// time counts days from 1900-01-01 in the standard calendar; a month's time
// is its 15th, its bounds the first day of the month and of the next.
inline constexpr const char* kNcTimeUnits = "days since 1900-01-01";
inline constexpr const char* kNcLat = "lat";
inline constexpr const char* kNcLatBounds = "lat_bnds";
inline constexpr const char* kNcLon = "lon";
inline constexpr const char* kNcLonBounds = "lon_bnds";
inline constexpr const char* kNcBoundsDim = "nv";
inline constexpr const char* kNcCrs = "crs";
// Area of every cell on the ellipsoid, m², named by cell_measures.
inline constexpr const char* kNcCellArea = "cell_area";
inline constexpr const char* kNcCellMeasures = "area: cell_area";
// The statistics: observations by year and ice service (sorted by code).
inline constexpr const char* kNcYear = "year";
inline constexpr const char* kNcService = "service";
inline constexpr const char* kNcObsPerSource = "obs_per_source";

// The per-cell variables, one (time, lat, lon) chunk per month each.
enum class cell_variable : int { ice_conc, ice_conc_min, ice_conc_max, nobs, source, status };
inline constexpr int kCellVariables = 6;
inline constexpr std::array<const char*, kCellVariables> kCellVariableNames = {
    "ice_conc", "ice_conc_min", "ice_conc_max", "nobs", "source", "ice_conc_status"};
constexpr const char* cell_variable_name(cell_variable v) {
  return kCellVariableNames[static_cast<size_t>(v)];
}

// ice_conc, ice_conc_min, ice_conc_max: unsigned bytes, percent 0..100.
// An empty cell-month, and one whose value was a special value (101, see
// the status), holds the fill.
inline constexpr uint8_t kConcentrationFill = 255;
inline constexpr uint8_t kConcentrationValidMax = 100;
// The charts' special values 101..110, held as 101 in the store.
inline constexpr int kSpecialValue = 101;

// ice_conc_status: unsigned bytes, one bit for each concentration variable
// whose value was a special value; 0 where none was, the fill where the
// cell-month is empty.
inline constexpr uint8_t kStatusMeanSpecial = 1;
inline constexpr uint8_t kStatusMinimumSpecial = 2;
inline constexpr uint8_t kStatusMaximumSpecial = 4;
inline constexpr uint8_t kStatusFill = 255;
inline constexpr const char* kStatusMeanings =
    "mean_special_value minimum_special_value maximum_special_value";

// source: 16-bit signed little-endian, the cell's source code (a signed
// byte in the store: a service's code, mixed, a control entry's 0..127, or
// an archive byte passed through as its own code, −128..127) widened, so
// that the fill, outside every byte, marks the empty cells alone
// (flag_values/flag_meanings list every code the file holds). A byte type
// would leave no value for the fill, and a signed byte read unsigned (as
// GDAL's tools take NetCDF's bytes) would move it into the codes.
inline constexpr int16_t kSourceFill = INT16_MIN;
// A raw archive byte that passes through as its own code is named
// archive_code_<byte> (the byte 0..255) in flag_meanings.
inline constexpr std::string_view kArchiveCodeMeaning = "archive_code_";

// nobs: 16-bit counts, exact also where fewer than min_obs blank the cell.

// Global attributes that the tool writes from the run and that
// --netcdf-attr may not replace (compared without regard to case); every
// name beginning with a listed prefix is the tool's as well.
inline constexpr std::array<std::string_view, 10> kToolOwnedAttributes = {
    "Conventions",         "history",       "source", "date_created", "product_version",
    "processing_software", "cdm_data_type", "nodata", "min_obs",      "standard_name_vocabulary"};
inline constexpr std::array<std::string_view, 2> kToolOwnedAttributePrefixes = {"geospatial_",
                                                                                "time_coverage_"};

// A global attribute the user adds or sets (--netcdf-attr NAME=VALUE).
struct netcdf_attribute {
  std::string name;
  std::string value;
};

// A global attribute name --netcdf-attr may give: a letter, then letters,
// digits and underscores, at most 256 characters (a name beginning with
// an underscore is reserved to the libraries).
bool is_attribute_name(std::string_view name);
// Whether the tool owns the attribute (see above).
bool is_tool_owned_attribute(std::string_view name);

}  // namespace icecomp
