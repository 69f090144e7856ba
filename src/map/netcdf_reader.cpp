/*
 * Reads one month of one variable from a composite's NetCDF file into a month_grid.
 * read_netcdf_month opens the file through netcdf_file, then checks the variable's shape, the lat
 * and lon axes and the time axis before it looks for the month, so that the reads that follow fit
 * their buffers. The stored numbers are compared with the fill value and then unscaled to
 * integers. Source labels or special values are added last, depending on the kind. A failed check
 * ends the run with the file named, and the file is closed on the way out.
 */
#include "map/netcdf_reader.h"

#include <netcdf.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid.h"
#include "base/grid_geometry.h"
#include "base/netcdf_layout.h"

namespace icecomp::map {
namespace {

// An open NetCDF file, closed on every way out.
class netcdf_file {
 public:
  // When nc_open fails, fail leaves the constructor and the destructor does not run, which is
  // right as there is no open file to close.
  explicit netcdf_file(const std::string& path) : path_(path) {
    const int status = nc_open(path.c_str(), NC_NOWRITE, &id_);
    if (status != NC_NOERR)
      fail("NetCDF file", "Cannot open file '" + path + "': " + nc_strerror(status) +
                              "; give the NetCDF file a composite run wrote");
  }
  // A copy would close the same id a second time.
  netcdf_file(const netcdf_file&) = delete;
  netcdf_file& operator=(const netcdf_file&) = delete;
  ~netcdf_file() { nc_close(id_); }

  int id() const { return id_; }
  const std::string& path() const { return path_; }

  // Ends the run naming the file when a library call failed.
  void check(int status, const std::string& what) const {
    if (status != NC_NOERR) fail(path_, what + ": " + nc_strerror(status));
  }

  int variable(std::string_view name) const {
    int var = -1;
    // The name is copied into a string because the C library needs a terminating zero, which a
    // string_view does not promise.
    if (nc_inq_varid(id_, std::string(name).c_str(), &var) != NC_NOERR)
      fail(path_,
           "No variable '" + std::string(name) + "' in the file: give a NetCDF file a composite run wrote");
    return var;
  }

  // The lengths of the variable's dims, in order.
  std::vector<size_t> shape(int var) const {
    // The count comes first because the library fills dims without knowing its size. Callers
    // compare the result with the expected lengths before they read values.
    int count = 0;
    check(nc_inq_varndims(id_, var, &count), "Reading a variable's dimensions");
    std::vector<int> dims(count);
    check(nc_inq_vardimid(id_, var, dims.data()), "Reading a variable's dimensions");
    std::vector<size_t> lengths(count);
    for (int k = 0; k < count; ++k) check(nc_inq_dimlen(id_, dims[k], &lengths[k]), "Reading a dimension");
    return lengths;
  }

  std::optional<std::string> text_attribute(int var, const char* name) const {
    size_t length = 0;
    nc_type type = NC_NAT;
    // A missing attribute and one that is not plain characters are treated alike, so the caller
    // decides whether it is needed.
    if (nc_inq_att(id_, var, name, &type, &length) != NC_NOERR || type != NC_CHAR) return std::nullopt;
    std::string text(length, '\0');
    check(nc_get_att_text(id_, var, name, text.data()), std::string("Reading attribute ") + name);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    // Zeros at the end, which some writers count in the length, are gone by now and cannot stick
    // to the last word.
    return text;
  }

  std::optional<std::vector<double>> number_attribute(int var, const char* name) const {
    size_t length = 0;
    nc_type type = NC_NAT;
    // Text attributes count as absent here, since the library refuses to convert them to numbers;
    // numeric types all arrive as double.
    if (nc_inq_att(id_, var, name, &type, &length) != NC_NOERR || type == NC_CHAR || type == NC_STRING)
      return std::nullopt;
    std::vector<double> values(length);
    check(nc_get_att_double(id_, var, name, values.data()), std::string("Reading attribute ") + name);
    return values;
  }

  // The library writes the whole variable whatever the buffer's size, so count must be its full
  // length; callers compare shape() with it beforehand.
  std::vector<double> values(int var, size_t count) const {
    std::vector<double> v(count);
    check(nc_get_var_double(id_, var, v.data()), "Reading a coordinate variable");
    return v;
  }

 private:
  std::string path_;
  int id_ = -1;
};

// Times past this many days from 1900 (about 2,700 years) are no dates of
// a composite.
constexpr double kMostDays = 1e6;

// The calendar month of a time value in days since 1900-01-01.
year_month month_of_days(double days) {
  using namespace std::chrono;
  // Rounds down, so that times before 1900 fall on the right day: 31.5 gives 1900-02-01 and -0.5
  // gives 1899-12-31. The value must be finite and within kMostDays, or the conversion to an
  // integer and the date arithmetic are not defined; read_netcdf_month tests this first.
  const sys_days day =
      sys_days{year{1900} / January / 1} + std::chrono::days{static_cast<int64_t>(std::floor(days))};
  const year_month_day ymd{day};
  return year_month{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month()))};
}

// The fill value of a variable: its _FillValue, or the library's default
// fill for its type.
double fill_value_of(const netcdf_file& file, int var) {
  // The value is in stored units, before scale_factor and add_offset, and must be compared with
  // unscaled numbers.
  if (auto fill = file.number_attribute(var, "_FillValue"); fill && !fill->empty()) return fill->front();
  nc_type type = NC_NAT;
  file.check(nc_inq_vartype(file.id(), var, &type), "Reading a variable's type");
  // The cell values are read as double too, so the constant of the stored type compares equal to a
  // cell that was never written.
  switch (type) {
    case NC_BYTE:
      return NC_FILL_BYTE;
    case NC_UBYTE:
      return NC_FILL_UBYTE;
    case NC_SHORT:
      return NC_FILL_SHORT;
    case NC_USHORT:
      return NC_FILL_USHORT;
    case NC_INT:
      return NC_FILL_INT;
    case NC_UINT:
      return NC_FILL_UINT;
    case NC_FLOAT:
      return NC_FILL_FLOAT;
    default:
      return NC_FILL_DOUBLE;
  }
}

void check_grid_axes(const netcdf_file& file) {
  const int lat = file.variable(kNcLat);
  const int lon = file.variable(kNcLon);
  // The lengths are settled before the values are read into buffers of kRows and kCols numbers.
  if (file.shape(lat) != std::vector<size_t>{kRows} || file.shape(lon) != std::vector<size_t>{kCols})
    fail(file.path(), "The lat and lon axes are not the composite grid (180 latitudes, 1440 longitudes)");
  const std::vector<double> lats = file.values(lat, kRows);
  const std::vector<double> lons = file.values(lon, kCols);
  // Rows run southward from the pole, columns eastward from 0 E. The file
  // gives the cells' centres; files of earlier versions gave their north-west
  // corners, and are read the same way.
  const auto axes_are = [&](double first_lat, double last_lat, double first_lon, double last_lon) {
    // Compares the first and last value of each axis, which also settles its direction: a file
    // running northward begins at 45.125 and is refused. The tolerance of 0.001 degrees absorbs
    // rounding in the file yet is far below the 0.125 degrees between a cell's centre and its
    // corner, so the two conventions cannot be confused.
    return std::abs(lats.front() - first_lat) < 1e-3 && std::abs(lats.back() - last_lat) < 1e-3 &&
           std::abs(lons.front() - first_lon) < 1e-3 && std::abs(lons.back() - last_lon) < 1e-3;
  };
  if (!axes_are(row_centre(1), row_centre(kRows), column_centre(1), column_centre(kCols)) &&
      !axes_are(row_north_edge(1), row_north_edge(kRows), column_west_edge(1), column_west_edge(kCols)))
    fail(file.path(),
         "The lat and lon axes are not the composite grid (cell centres lat 89.875 to 45.125, lon 0.125 to "
         "359.875)");
}

// The bit of the status variable that marks a special value of `kind`.
uint8_t special_bit(map_kind kind) {
  // Asked for concentration kinds only, so the default stands for the mean.
  switch (kind) {
    case map_kind::minimum:
      return kStatusMinimumSpecial;
    case map_kind::maximum:
      return kStatusMaximumSpecial;
    default:
      return kStatusMeanSpecial;
  }
}

void read_source_labels(const netcdf_file& file, int var, month_grid& grid) {
  const auto codes = file.number_attribute(var, "flag_values");
  const auto meanings = file.text_attribute(var, "flag_meanings");
  // Without both attributes the labels stay empty, and the codes are named from the source table
  // instead.
  if (!codes || !meanings) return;
  std::istringstream words(*meanings);
  std::string word;
  for (double code : *codes) {
    // Codes and blank-separated words are paired in order. With the codes 1 2 3 and two words, 1
    // and 2 get labels and 3 is left without.
    if (!(words >> word)) break;
    grid.source_labels[static_cast<int>(std::lround(code))] = word;
  }
}

}  // namespace

// Also used for the error messages, so they name the variable actually read; the mean is the
// default case.
std::string_view netcdf_variable(map_kind kind) {
  switch (kind) {
    case map_kind::count:
      return cell_variable_name(cell_variable::nobs);
    case map_kind::maximum:
      return cell_variable_name(cell_variable::ice_conc_max);
    case map_kind::minimum:
      return cell_variable_name(cell_variable::ice_conc_min);
    case map_kind::source:
      return cell_variable_name(cell_variable::source);
    default:
      return cell_variable_name(cell_variable::ice_conc);
  }
}

month_grid read_netcdf_month(const std::string& path, map_kind kind, std::optional<year_month> when) {
  netcdf_file file(path);
  const int var = file.variable(netcdf_variable(kind));
  const std::vector<size_t> shape = file.shape(var);
  // The order of the dims matters as well as their lengths, since the month is later read as one
  // block of kRows by kCols.
  if (shape.size() != 3 || shape[1] != kRows || shape[2] != kCols)
    fail(path, "Variable '" + std::string(netcdf_variable(kind)) +
                   "' does not have the dims (time, lat, lon) of the composite grid (180 x 1440)");
  check_grid_axes(file);

  const int time = file.variable(kNcTime);
  // Gives each step of the variable its time value, so an index found in days is valid for the
  // variable too.
  if (file.shape(time) != std::vector<size_t>{shape[0]})
    fail(path, "The time axis does not match the variables");
  const auto units = file.text_attribute(time, "units");
  // Tests the beginning only, so a time of day after the reference date is accepted.
  if (!units || units->rfind(kNcTimeUnits, 0) != 0)
    fail(path, std::string("The time axis is not in '") + kNcTimeUnits + "'");
  const std::vector<double> days = file.values(time, shape[0]);
  // Must precede the uses of front() and back() below.
  if (days.empty()) fail(path, "The file holds no month");
  // The date arithmetic holds days within some thousands of years only.
  for (const double d : days) {
    if (!std::isfinite(d) || std::fabs(d) > kMostDays)
      fail(path, "The time axis holds a value that is no date of the composites (" + std::to_string(d) +
                     " days since 1900-01-01); give the NetCDF file a composite run wrote");
  }

  month_grid grid;
  grid.kind = kind;
  grid.file = path;
  // Without --month the first time value decides; format_year_month then puts this month into the
  // picture's name.
  grid.when = when.value_or(month_of_days(days.front()));
  // The number of time values serves as "not found", since no valid index reaches it.
  size_t index = days.size();
  for (size_t k = 0; k < days.size(); ++k) {
    // Compares calendar months, so it does not matter which day of the month the file uses; the
    // first match is taken.
    if (month_of_days(days[k]) == grid.when) {
      index = k;
      break;
    }
  }
  if (index == days.size())
    fail(path, "Month " + format_year_month(grid.when) + " lies outside the file, which holds " +
                   format_year_month(month_of_days(days.front())) + " to " +
                   format_year_month(month_of_days(days.back())) + "; give --month within that period");

  std::vector<double> raw(kCells);
  // One time step with all rows and columns. The values arrive with the column running fastest,
  // the order month_grid asks for.
  const size_t start[3] = {index, 0, 0};
  const size_t count[3] = {1, kRows, kCols};
  file.check(nc_get_vara_double(file.id(), var, start, count, raw.data()),
             "Reading variable '" + std::string(netcdf_variable(kind)) + "'");
  const double fill = fill_value_of(file, var);
  const double scale = file.number_attribute(var, "scale_factor").value_or(std::vector<double>{1.0}).at(0);
  const double offset = file.number_attribute(var, "add_offset").value_or(std::vector<double>{0.0}).at(0);
  // Emptiness is judged on the stored number and scaling comes after: with scale_factor 0.1 and no
  // offset, 853 becomes 85.3 and is rounded to 85.
  for (int c = 0; c < kCells; ++c) {
    // An empty cell may also carry the count 0 rather than the fill value.
    const bool empty = raw[c] == fill || std::isnan(raw[c]) || (kind == map_kind::count && raw[c] == 0);
    // Present and value are set together; an empty cell gets 0, which means nothing without its
    // mark.
    grid.present[c] = !empty;
    grid.value[c] = empty ? 0 : static_cast<int32_t>(std::lround(raw[c] * scale + offset));
  }
  if (kind == map_kind::source) read_source_labels(file, var, grid);
  // A special value leaves its cell empty in the concentration variables;
  // the status variable (absent in files of earlier versions) brings it back.
  int status_var = -1;
  // Asks the library directly instead of through variable(), which would end the run when the
  // status is absent.
  if (is_concentration(kind) &&
      nc_inq_varid(file.id(), cell_variable_name(cell_variable::status), &status_var) == NC_NOERR) {
    std::vector<unsigned char> status(kCells);
    // Uses the same start and count, so that index c means the same cell in both arrays.
    file.check(nc_get_vara_uchar(file.id(), status_var, start, count, status.data()),
               "Reading variable '" + std::string(cell_variable_name(cell_variable::status)) + "'");
    for (int c = 0; c < kCells; ++c) {
      // The fill value is ruled out first, because its bits could otherwise pass for a special
      // mark.
      if (status[c] != kStatusFill && (status[c] & special_bit(kind)) != 0) {
        // Overrides the empty mark set by the loop above, so this step has to come after it.
        grid.present[c] = 1;
        grid.value[c] = kSpecialValue;
      }
    }
  }
  return grid;
}

}  // namespace icecomp::map
