/*
 * Creates the NetCDF file with everything but the monthly cell values, and later adds the source
 * flags. define_netcdf_file first tests that the path can be created, then defines dimensions,
 * variables and attributes, ends the definitions, and writes the coordinates, the yearly counts
 * and the optional region variable. The ids that libnetcdf hands out travel in one file_ids,
 * filled by the define functions and read by write_coordinates. Sizes and orders are worked out
 * separately for definition and for writing, so the two sides must be changed together. The cell
 * variables get a layout that chunk_sink checks before it stores anything in them.
 */
#include "netcdf/define_file.h"

#include <fcntl.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/grid.h"
#include "base/grid_geometry.h"
#include "base/netcdf_layout.h"
#include "base/source_table.h"
#include "files/files.h"
#include "files/interrupts.h"
#include "netcdf/calendar.h"
#include "netcdf/chunk_layout.h"
#include "netcdf/nc_file.h"
#include "netcdf/netcdf_errors.h"
#include "netcdf/region_variable.h"
#include "netcdf/source_flags.h"

namespace icecomp {

namespace {

// WGS 84 in the OGC's well-known text, for readers that take the CRS from
// the crs_wkt attribute rather than from the ellipsoid's parameters.
constexpr const char* kWgs84Wkt =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]";

// The ids of the file's dimensions and variables, as libnetcdf hands them out.
struct file_ids {
  int time_dim, lat_dim, lon_dim, nv_dim, year_dim, service_dim;
  int time, time_bnds, lat, lat_bnds, lon, lon_bnds, crs, cell_area, year, service, obs_per_source;
  int cells[kCellVariables];
};

// Lets the caller name the file in the error when it cannot be created at
// all, in the words the tool uses for every other output.
void check_creatable(const std::string& path, const std::string& display_name) {
  int fd = -1;
  {
    creation_hold hold;  // a signal meanwhile removes the file once it exists
    // Creates the file or empties an existing one. The descriptor serves just as a test and is
    // closed again; nc_file then works on the path itself.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw fatal_error(kExitError, kNetcdfWhere, open_error_message(errno, display_name));
  ::close(fd);
}

std::string source_attribute(const netcdf_content& c) {
  std::string text;
  int n = 0;
  // Each control entry becomes one line, numbered from 1 in the order of c.entries.
  for (const ctl_entry& e : c.entries) {
    text += "control entry " + std::to_string(++n) + ": file '" + printable(e.fname) + "', code " +
            std::to_string(e.src_code) + ", window col0 " + std::to_string(e.col0) + " row0 " +
            std::to_string(e.row0) + " ncol " + std::to_string(e.ncol) + " nrow " + std::to_string(e.nrow) +
            ", years " + std::to_string(e.yy_first) + "-" + std::to_string(e.yy_last) + "\n";
  }
  // An empty list of archive files is what stands for an archive that was not read.
  if (c.archive_files.empty()) return text + "blended archive: not read (--no-archive)";
  text += "blended archive:";
  for (const std::string& f : c.archive_files) text += " '" + printable(f) + "'";
  text += " (fills cells still empty, up to 1971)";
  return text;
}

// The grid's outline as a WKT polygon: the cap north of kGridSouth, every
// longitude. EPSG:4326 takes its points as latitude then longitude, the
// longitudes within -180..180.
std::string geospatial_bounds() {
  char wkt[160];
  // The first point is repeated at the end because WKT wants a closed ring. With edges at 45 and
  // 90 the text is POLYGON ((45 -180, 45 180, 90 180, 90 -180, 45 -180)).
  std::snprintf(wkt, sizeof wkt, "POLYGON ((%g -180, %g 180, %g 180, %g -180, %g -180))", kGridSouth,
                kGridSouth, kGridNorth, kGridNorth, kGridSouth);
  return wkt;
}

period_month next_month(period_month m) {
  // December 1971 gives January 1972. The first day of the result serves as the open end of a
  // month or of the whole period.
  return m.mm == 12 ? period_month{m.yy + 1, 1} : period_month{m.yy, m.mm + 1};
}

// Needs the dimension ids already in ids, and adds the variable ids that write_coordinates uses
// once the definitions have ended.
void define_coordinates(nc_file& f, file_ids& ids) {
  // Bounds variables take their units and calendar from their coordinate.
  ids.time = f.var(kNcTime, NC_DOUBLE, {ids.time_dim});
  f.text(ids.time, "standard_name", "time");
  f.text(ids.time, "long_name", "time");
  f.text(ids.time, "comment",
         "The 15th of the month, as in the byte-grid records; time_bnds holds the month");
  // These units must keep the epoch of days_since_1900, which supplies the values of time and
  // time_bnds.
  f.text(ids.time, "units", kNcTimeUnits);
  f.text(ids.time, "calendar", "standard");
  f.text(ids.time, "axis", "T");
  f.text(ids.time, "bounds", kNcTimeBounds);
  ids.time_bnds = f.var(kNcTimeBounds, NC_DOUBLE, {ids.time_dim, ids.nv_dim});
  f.text(ids.time_bnds, "long_name", "first day of the month and first day of the next");

  ids.lat = f.var(kNcLat, NC_DOUBLE, {ids.lat_dim});
  f.text(ids.lat, "standard_name", "latitude");
  f.text(ids.lat, "long_name", "latitude");
  f.text(ids.lat, "units", "degrees_north");
  f.text(ids.lat, "axis", "Y");
  f.text(ids.lat, "bounds", kNcLatBounds);
  f.text(ids.lat, "comment",
         "The centre of the cell. Row j (1..180) covers 90.25 - 0.25 j (north edge) down to 90 - 0.25 j "
         "degrees north; lat_bnds holds both edges.");
  ids.lat_bnds = f.var(kNcLatBounds, NC_DOUBLE, {ids.lat_dim, ids.nv_dim});

  ids.lon = f.var(kNcLon, NC_DOUBLE, {ids.lon_dim});
  f.text(ids.lon, "standard_name", "longitude");
  f.text(ids.lon, "long_name", "longitude");
  f.text(ids.lon, "units", "degrees_east");
  f.text(ids.lon, "axis", "X");
  f.text(ids.lon, "bounds", kNcLonBounds);
  f.text(ids.lon, "comment",
         "The centre of the cell. Column i (1..1440) covers 0.25 (i - 1) (west edge) to 0.25 i degrees "
         "east; lon_bnds holds both edges.");
  ids.lon_bnds = f.var(kNcLonBounds, NC_DOUBLE, {ids.lon_dim, ids.nv_dim});

  // A scalar, hence the empty list of dimensions. Its attributes carry the information, and the
  // cell variables refer to it by name through grid_mapping.
  ids.crs = f.var(kNcCrs, NC_INT, {});
  f.text(ids.crs, "grid_mapping_name", "latitude_longitude");
  f.text(ids.crs, "long_name", "WGS 84");
  f.doubles(ids.crs, "semi_major_axis", {6378137.0});
  f.doubles(ids.crs, "inverse_flattening", {298.257223563});
  f.doubles(ids.crs, "longitude_of_prime_meridian", {0.0});
  f.text(ids.crs, "crs_wkt", kWgs84Wkt);
}

// The file's type of each per-cell variable.
nc_type type_of(cell_variable v) {
  // Must agree with element_bytes in netcdf/chunk_layout.h: chunk_sink refuses a variable whose
  // stored element size differs from it. A new 16-bit variable has to be named in both places.
  switch (v) {
    case cell_variable::nobs:
    case cell_variable::source:
      return NC_SHORT;
    default:
      return NC_UBYTE;
  }
}

void define_cell_variables(nc_file& f, file_ids& ids, const netcdf_content& c) {
  // One month of the whole grid per chunk, the shape that chunk_sink requires.
  const size_t chunk[] = {1, kRows, kCols};
  for (int k = 0; k < kCellVariables; ++k) {
    const auto v = static_cast<cell_variable>(k);
    const std::string name = cell_variable_name(v);
    const int id = f.var(name.c_str(), type_of(v), {ids.time_dim, ids.lat_dim, ids.lon_dim});
    ids.cells[k] = id;
    f.check(nc_def_var_chunking(f.id(), id, NC_CHUNKED, chunk), "chunking " + name);
    if (c.deflate_level > 0) {
      // The two ones switch on shuffle and deflate. At level 0 the call is left out, so the
      // variable has no filter at all, which is what chunk_sink expects then.
      f.check(nc_def_var_deflate(f.id(), id, 1, 1, c.deflate_level), "compressing " + name);
    }
    if (v == cell_variable::nobs) {
      // The chunks are stored byte for byte, so the order is fixed here and not left to the
      // machine's own. nobs gets no fill value of its own, as its count is kept also where min_obs
      // blanks the cell.
      f.check(nc_def_var_endian(f.id(), id, NC_ENDIAN_LITTLE), "byte order of " + name);
    } else if (v == cell_variable::source) {
      f.check(nc_def_var_endian(f.id(), id, NC_ENDIAN_LITTLE), "byte order of " + name);
      const short fill_value = kSourceFill;
      // The library takes the fill value through an untyped pointer, so fill_value must have
      // exactly the variable's type: short here, unsigned char for the byte variables below.
      f.check(nc_def_var_fill(f.id(), id, NC_FILL, &fill_value), "fill value of " + name);
    } else {
      const unsigned char fill_value = v == cell_variable::status ? kStatusFill : kConcentrationFill;
      f.check(nc_def_var_fill(f.id(), id, NC_FILL, &fill_value), "fill value of " + name);
    }
    f.text(id, "grid_mapping", kNcCrs);
    // status and source hold codes, which are not quantities to be weighted by cell area.
    if (v != cell_variable::status && v != cell_variable::source)
      f.text(id, "cell_measures", kNcCellMeasures);
  }

  // Sets what the mean, minimum and maximum have in common; the calls below supply the name, the
  // cell method and the related variables. It writes unsigned bytes for valid_range because the
  // attribute should have the type of its variable.
  const auto conc = [&](int id, const char* long_name, const char* method, const char* others) {
    f.text(id, "standard_name", "sea_ice_area_fraction");
    f.text(id, "long_name", long_name);
    f.text(id, "units", "%");
    f.text(id, "cell_methods", method);
    f.ubytes(id, "valid_range", {0, kConcentrationValidMax});
    f.text(id, "comment",
           "_FillValue marks a cell-month without observations, or with fewer than min_obs (see the global "
           "attribute; nobs keeps its true count), or whose value was one of the charts' special values "
           "101..110 (ice_conc_status says which)");
    f.text(id, "ancillary_variables", others);
  };
  using cv = cell_variable;
  conc(ids.cells[int(cv::ice_conc)], "monthly mean sea ice concentration", "time: mean",
       "ice_conc_status ice_conc_min ice_conc_max nobs source");
  // The last clause is needed because 101 is a special value: a sum of 201 over 2 observations is
  // 100.5, which halves up would turn into 101.
  f.text(ids.cells[int(cv::ice_conc)], "rounding",
         "sum / count rounded to the nearest integer, halves up; a mean between 100 and 101 is 100");
  conc(ids.cells[int(cv::ice_conc_min)], "lowest sea ice concentration of the month", "time: minimum",
       "ice_conc_status ice_conc nobs source");
  conc(ids.cells[int(cv::ice_conc_max)], "highest sea ice concentration of the month", "time: maximum",
       "ice_conc_status ice_conc nobs source");

  const int status = ids.cells[int(cv::status)];
  f.text(status, "standard_name", "status_flag");
  f.text(status, "long_name", "which concentration of the cell-month was a special value");
  // The masks and the words of kStatusMeanings are matched by position, so both must keep the
  // order mean, minimum, maximum.
  f.ubytes(status, "flag_masks", {kStatusMeanSpecial, kStatusMinimumSpecial, kStatusMaximumSpecial});
  f.text(status, "flag_meanings", kStatusMeanings);
  // The upper limit is all three bits together, the largest value a combination of them can take.
  f.ubytes(
      status, "valid_range",
      {0, static_cast<unsigned char>(kStatusMeanSpecial | kStatusMinimumSpecial | kStatusMaximumSpecial)});
  f.text(status, "comment",
         "A set bit means that the mean, minimum or maximum was one of the charts' special values 101..110 "
         "and is empty in its variable; 0 means none was; _FillValue marks an empty cell-month");
  f.text(status, "ancillary_variables", "ice_conc ice_conc_min ice_conc_max");

  const int nobs = ids.cells[int(cv::nobs)];
  f.text(nobs, "standard_name", "number_of_observations");
  f.text(nobs, "long_name", "number of observations");
  f.text(nobs, "units", "1");
  // Written as a short to match the type of nobs.
  f.shorts(nobs, "valid_min", {0});
  f.text(nobs, "comment",
         "Exact count of the cell-month's observations, also where fewer than min_obs blank it");
  f.text(nobs, "ancillary_variables", "ice_conc ice_conc_min ice_conc_max source");

  // flag_values and flag_meanings are not set here; add_source_flags adds them in a later step.
  const int source = ids.cells[int(cv::source)];
  f.text(source, "long_name", "source of the cell-month's observations");
  f.text(source, "comment",
         "The code of the ice service whose charts gave every observation, mixed_sources when more than one "
         "code did; cells filled from the blended archive carry the code its source byte translates to, "
         "archive_code_N where the raw byte N passed through untranslated");
  f.text(source, "ancillary_variables", "ice_conc ice_conc_min ice_conc_max nobs");

  ids.cell_area = f.var(kNcCellArea, NC_DOUBLE, {ids.lat_dim, ids.lon_dim});
  // The whole grid is one chunk. Compression needs chunked storage, so this call cannot be dropped
  // while the deflate below stays.
  const size_t area_chunk[] = {kRows, kCols};
  f.check(nc_def_var_chunking(f.id(), ids.cell_area, NC_CHUNKED, area_chunk), "chunking cell_area");
  // Compressed also at level 0: its rows repeat one value, so 2 MB become
  // a few kB, and the file's size stays that of its cells.
  f.check(nc_def_var_deflate(f.id(), ids.cell_area, 1, 1, std::max(c.deflate_level, 1)),
          "compressing cell_area");
  f.text(ids.cell_area, "standard_name", "cell_area");
  f.text(ids.cell_area, "long_name", "area of the cell on the WGS 84 ellipsoid");
  f.text(ids.cell_area, "units", "m2");
  f.text(ids.cell_area, "comment",
         "On the WGS 84 ellipsoid (semi-major axis 6378137 m, inverse flattening 298.257223563), in closed "
         "form through the authalic latitude");
}

// The ice services in the order of their codes, so that `service` ascends.
std::vector<data_source> services_by_code() {
  // Sorts a copy and leaves kDataSources as it is. The values of service, its flag attributes and
  // the columns of obs_per_source all take their order from here, which is what keeps a count
  // under the right service.
  std::vector<data_source> sources(kDataSources.begin(), kDataSources.end());
  std::sort(sources.begin(), sources.end(),
            [](const data_source& a, const data_source& b) { return a.code < b.code; });
  return sources;
}

void define_statistics(nc_file& f, file_ids& ids) {
  ids.year = f.var(kNcYear, NC_INT, {ids.year_dim});
  f.text(ids.year, "long_name", "calendar year of the statistics");
  f.text(ids.year, "units", "1");
  ids.service = f.var(kNcService, NC_BYTE, {ids.service_dim});
  f.text(ids.service, "long_name", "source code of the ice service");
  f.text(ids.service, "units", "1");
  // Codes and labels are gathered in one loop because readers pair flag_values and flag_meanings
  // by position.
  std::vector<int8_t> codes;
  std::string labels;
  for (const data_source& s : services_by_code()) {
    codes.push_back(s.code);
    // Blanks separate the meanings, so a label containing a blank would count as two.
    if (!labels.empty()) labels += ' ';
    labels += s.label;
  }
  f.bytes(ids.service, "flag_values", codes);
  f.text(ids.service, "flag_meanings", labels);
  ids.obs_per_source = f.var(kNcObsPerSource, NC_INT64, {ids.year_dim, ids.service_dim});
  f.text(ids.obs_per_source, "long_name", "observations accepted per ice service and year");
  f.text(ids.obs_per_source, "units", "1");
  f.text(ids.obs_per_source, "comment",
         "Cell observations taken from the service's regional charts and from the blended archive, as "
         "counted for the run log's statistics");
}

void global_attributes(nc_file& f, const netcdf_content& c) {
  const int g = NC_GLOBAL;
  f.text(g, "Conventions", "CF-1.8, ACDD-1.3");
  f.text(g, "title", "Monthly composite sea ice concentration north of 45N from regional ice charts");
  f.text(g, "summary",
         "Monthly mean, minimum and maximum sea ice concentration on a 0.25 degree grid north of 45 degrees "
         "north, composited from the regional ice charts of several national ice services and, where no "
         "chart covers a cell, a blended archive; with the number of observations and the source of every "
         "cell and month.");
  f.text(g, "keywords", "sea ice concentration, ice charts, Arctic, composite");
  f.text(g, "standard_name_vocabulary", "CF Standard Name Table v79");
  f.text(g, "cdm_data_type", "Grid");
  f.text(g, "history", c.created + " icecomp " + c.version + ": " + c.command_line);
  f.text(g, "source", source_attribute(c));
  f.text(g, "date_created", c.created);
  f.text(g, "product_version", c.version);
  f.text(g, "processing_software", "icecomp " + c.version);
  f.doubles(g, "geospatial_lat_min", {kGridSouth});
  f.doubles(g, "geospatial_lat_max", {kGridNorth});
  f.doubles(g, "geospatial_lon_min", {kGridWest});
  f.doubles(g, "geospatial_lon_max", {kGridEast});
  f.text(g, "geospatial_lat_units", "degrees_north");
  f.text(g, "geospatial_lon_units", "degrees_east");
  f.text(g, "geospatial_bounds", geospatial_bounds());
  f.text(g, "geospatial_bounds_crs", "EPSG:4326");
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%g degree", kCellDegrees);
  f.text(g, "geospatial_lat_resolution", resolution);
  f.text(g, "geospatial_lon_resolution", resolution);
  // An empty period has no first or last month to take, so these three attributes are left out.
  if (!c.months.empty()) {
    const period_month first = c.months.front();
    // The end is the midnight after the last day: a period of January 1900 to December 1971 ends
    // at 1972-01-01T00:00:00Z. Its 864 months give the duration P72Y, which fits the two ends as
    // long as c.months has no gap.
    const period_month after = next_month(c.months.back());
    f.text(g, "time_coverage_start", iso_midnight(first.yy, first.mm, 1));
    f.text(g, "time_coverage_end", iso_midnight(after.yy, after.mm, 1));
    f.text(g, "time_coverage_duration", iso_duration_of_months(static_cast<int64_t>(c.months.size())));
  }
  f.text(g, "time_coverage_resolution", "P1M");
  f.shorts(g, "nodata", {c.nodata.value()});
  f.ints(g, "min_obs", {c.min_obs});
  // The user's own attributes (--netcdf-attr), checked against the tool's
  // names by the options; a later one of the same name replaces the earlier.
  for (const netcdf_attribute& a : c.attributes) f.text(g, a.name.c_str(), a.value);
}

void put_doubles(nc_file& f, int var, const std::vector<double>& values, const char* name) {
  // An empty period or year range leaves nothing to write.
  if (values.empty()) return;
  f.check(nc_put_var_double(f.id(), var, values.data()), std::string("writing ") + name);
}

void write_coordinates(nc_file& f, const file_ids& ids, const netcdf_content& c) {
  std::vector<double> time, time_bnds;
  for (const period_month m : c.months) {
    const period_month after = next_month(m);
    // For January 1900 the time is 14 and the bounds are 0 and 31. The upper bound is the first
    // day of the next month, so neighbouring months share an edge.
    time.push_back(static_cast<double>(days_since_1900(m.yy, m.mm, 15)));
    time_bnds.push_back(static_cast<double>(days_since_1900(m.yy, m.mm, 1)));
    time_bnds.push_back(static_cast<double>(days_since_1900(after.yy, after.mm, 1)));
  }
  if (!time.empty()) {
    // The time dimension is fixed, so the whole variable is written at once.
    put_doubles(f, ids.time, time, "time");
    put_doubles(f, ids.time_bnds, time_bnds, "time_bnds");
  }

  std::vector<double> lat, lat_bnds, lon, lon_bnds, areas;
  // The geometry functions count rows from 1, so row j lands at index j - 1. Row 1 has the edges
  // 90 and 89.75, the northern one first.
  for (int j = 1; j <= kRows; ++j) {
    lat.push_back(row_centre(j));
    lat_bnds.push_back(row_north_edge(j));
    lat_bnds.push_back(row_south_edge(j));
    // The area depends on the row alone, so it is repeated for each column, giving the row-major
    // order of (lat, lon).
    areas.insert(areas.end(), kCols, cell_area_m2(j));
  }
  for (int i = 1; i <= kCols; ++i) {
    lon.push_back(column_centre(i));
    lon_bnds.push_back(column_west_edge(i));
    lon_bnds.push_back(column_east_edge(i));
  }
  put_doubles(f, ids.cell_area, areas, "cell_area");
  put_doubles(f, ids.lat, lat, "lat");
  put_doubles(f, ids.lat_bnds, lat_bnds, "lat_bnds");
  put_doubles(f, ids.lon, lon, "lon");
  put_doubles(f, ids.lon_bnds, lon_bnds, "lon_bnds");
  // The number carries no meaning; crs matters for its attributes.
  const int crs = 0;
  f.check(nc_put_var_int(f.id(), ids.crs, &crs), "writing crs");

  std::vector<int> years;
  std::vector<long long> counts;
  // The same limits as in report_years, which set the length of the year dimension. If they
  // differed, the writes below would not fit the dimension.
  for (int32_t y = std::max(c.counts_first_year, kCounterFirstYear);
       y <= std::min(c.counts_last_year, kCounterLastYear); ++y) {
    years.push_back(y);
    // Years run in the outer loop and services in the inner one, matching the dimensions (year,
    // service) of obs_per_source.
    for (const data_source& s : services_by_code()) counts.push_back(c.counts.at(s.code, y));
  }
  std::vector<signed char> codes;
  for (const data_source& s : services_by_code()) codes.push_back(s.code);
  f.check(nc_put_var_schar(f.id(), ids.service, codes.data()), "writing service");
  if (!years.empty()) {
    // Both writes share these arrays; year has one dimension, so its write uses just their first
    // entries.
    const size_t start[] = {0, 0};
    const size_t count[] = {years.size(), kDataSources.size()};
    f.check(nc_put_vara_int(f.id(), ids.year, start, count, years.data()), "writing year");
    f.check(nc_put_vara_longlong(f.id(), ids.obs_per_source, start, count, counts.data()),
            "writing obs_per_source");
  }
}

size_t report_years(const netcdf_content& c) {
  const int32_t first = std::max(c.counts_first_year, kCounterFirstYear);
  const int32_t last = std::min(c.counts_last_year, kCounterLastYear);
  // The range is cut to the years the counters hold and includes both ends, so 1950 to 1952 gives
  // 3. The test for an empty range comes first because a negative difference would wrap to a huge
  // size_t.
  return last < first ? 0 : static_cast<size_t>(last - first + 1);
}

}  // namespace

void define_netcdf_file(const std::string& path, const std::string& display_name, const netcdf_content& c) {
  // Comes before nc_file so that a path that cannot be created is reported with the system's
  // reason.
  check_creatable(path, display_name);
  nc_file f(path, display_name);
  file_ids ids{};
  // A length of 0 is NetCDF's mark of an unlimited dimension: the only way
  // to hold a dimension with no entry (an empty period).
  ids.time_dim = f.dim(kNcTime, c.months.size());
  ids.lat_dim = f.dim(kNcLat, kRows);
  ids.lon_dim = f.dim(kNcLon, kCols);
  ids.nv_dim = f.dim(kNcBoundsDim, 2);
  // The length must be known now, before write_coordinates gathers the years themselves.
  ids.year_dim = f.dim(kNcYear, report_years(c));
  ids.service_dim = f.dim(kNcService, kDataSources.size());

  define_coordinates(f, ids);
  define_cell_variables(f, ids, c);
  define_statistics(f, ids);
  global_attributes(f, c);
  // The region variable is defined before nc_enddef and filled after it, so its id is carried
  // across; -1 stands for no regions and is not used below.
  const int region = c.regions == nullptr ? -1
                                          : define_region_variable(f.id(), ids.lat_dim, ids.lon_dim,
                                                                   *c.regions, c.deflate_level, display_name);
  f.check(nc_enddef(f.id()), "ending the definitions");
  write_coordinates(f, ids, c);
  if (c.regions != nullptr) write_region_variable(f.id(), region, *c.regions, display_name);
  // Closed here because chunk_sink opens the same path through HDF5 itself.
  f.close();
}

void add_source_flags(const std::string& path, const std::string& display_name, const source_flags& flags) {
  // Without flags the file is not even opened.
  if (flags.values.empty()) return;
  nc_file f(path, display_name, nc_file::reopen);
  // Returns the finished file to define mode, in which new attributes are added.
  f.check(nc_redef(f.id()), "defining the source flags");
  int source = -1;
  // Looked up by name, since the ids from define_netcdf_file do not outlive that call.
  f.check(nc_inq_varid(f.id(), cell_variable_name(cell_variable::source), &source), "finding source");
  // Shorts, the type of source itself. Each value belongs to the meaning at the same position.
  f.shorts(source, "flag_values", flags.values);
  f.text(source, "flag_meanings", flags.meanings);
  f.check(nc_enddef(f.id()), "ending the definitions");
  f.close();
}

}  // namespace icecomp
