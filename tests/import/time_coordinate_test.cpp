// A NetCDF-CF concentration grid whose date is only in its time coordinate,
// written with libnetcdf as the services write theirs.
#include <gtest/gtest.h>
#include <netcdf.h>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// ASSERT_EQ returns from this function only: write_cf_grid goes on to its next call after a
// failure. The tests therefore wrap it in ASSERT_NO_FATAL_FAILURE, which stops them before they
// import a broken file.
void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// The 25 km north polar grid as CF: x, y at the pixel centres, a
// polar_stereographic grid mapping, one time step `days` after 1970-01-01,
// and fractions as bytes of 1/100 with flags 251..255.
void write_cf_grid(const std::string& path, double days, int value) {
  int nc = 0, dims[3], time_var, y_var, x_var, crs_var, conc_var;
  check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc));
  check(nc_def_dim(nc, "time", 1, &dims[0]));
  check(nc_def_dim(nc, "y", kPolarGridRows, &dims[1]));
  check(nc_def_dim(nc, "x", kPolarGridColumns, &dims[2]));
  check(nc_def_var(nc, "time", NC_DOUBLE, 1, &dims[0], &time_var));
  // The length passed with a text attribute counts its characters without a terminating NUL, so it
  // must be changed together with the text.
  check(nc_put_att_text(nc, time_var, "units", 21, "days since 1970-01-01"));
  check(nc_put_att_text(nc, time_var, "standard_name", 4, "time"));
  check(nc_def_var(nc, "y", NC_DOUBLE, 1, &dims[1], &y_var));
  check(nc_put_att_text(nc, y_var, "standard_name", 23, "projection_y_coordinate"));
  check(nc_put_att_text(nc, y_var, "units", 1, "m"));
  check(nc_def_var(nc, "x", NC_DOUBLE, 1, &dims[2], &x_var));
  check(nc_put_att_text(nc, x_var, "standard_name", 23, "projection_x_coordinate"));
  check(nc_put_att_text(nc, x_var, "units", 1, "m"));
  // A scalar variable that is given no value: it only carries the projection's attributes, and
  // ice_conc points to it by name through grid_mapping.
  check(nc_def_var(nc, "crs", NC_INT, 0, nullptr, &crs_var));
  const std::string mapping = "polar_stereographic";
  check(nc_put_att_text(nc, crs_var, "grid_mapping_name", mapping.size(), mapping.c_str()));
  const double lon0 = -45, lat0 = 90, parallel = 70, zero = 0, a = 6378273.0, b = 6356889.449;
  check(nc_put_att_double(nc, crs_var, "straight_vertical_longitude_from_pole", NC_DOUBLE, 1, &lon0));
  check(nc_put_att_double(nc, crs_var, "latitude_of_projection_origin", NC_DOUBLE, 1, &lat0));
  check(nc_put_att_double(nc, crs_var, "standard_parallel", NC_DOUBLE, 1, &parallel));
  check(nc_put_att_double(nc, crs_var, "false_easting", NC_DOUBLE, 1, &zero));
  check(nc_put_att_double(nc, crs_var, "false_northing", NC_DOUBLE, 1, &zero));
  check(nc_put_att_double(nc, crs_var, "semi_major_axis", NC_DOUBLE, 1, &a));
  check(nc_put_att_double(nc, crs_var, "semi_minor_axis", NC_DOUBLE, 1, &b));
  check(nc_def_var(nc, "ice_conc", NC_UBYTE, 3, dims, &conc_var));
  check(nc_put_att_text(nc, conc_var, "grid_mapping", 3, "crs"));
  // A stored 42 means 0.42, which the import must turn into 42 percent. The flags are not
  // fractions: unscreened, 251 would read as 2.51.
  const float scale = 0.01f;
  check(nc_put_att_float(nc, conc_var, "scale_factor", NC_FLOAT, 1, &scale));
  const unsigned char flags[] = {251, 252, 253, 254, 255};
  check(nc_put_att_ubyte(nc, conc_var, "flag_values", NC_UBYTE, 5, flags));
  check(nc_enddef(nc));
  check(nc_put_var_double(nc, time_var, &days));
  std::vector<double> y(kPolarGridRows), x(kPolarGridColumns);
  // Centres lie half a pixel inside the grid's edges: the first y is 5850000 - 12500 = 5837500 and
  // the first x is -3850000 + 12500 = -3837500. y falls with the row and x rises with the column,
  // so row 0 is the top of the grid.
  for (int k = 0; k < kPolarGridRows; ++k) y[size_t(k)] = 5850000.0 - 25000.0 * (k + 0.5);
  for (int k = 0; k < kPolarGridColumns; ++k) x[size_t(k)] = -3850000.0 + 25000.0 * (k + 0.5);
  check(nc_put_var_double(nc, y_var, y.data()));
  check(nc_put_var_double(nc, x_var, x.data()));
  // The western half holds the value, the eastern half the flags in turn.
  std::vector<unsigned char> conc(size_t(kPolarGridRows) * kPolarGridColumns);
  // The flag changes every ten rows: rows 0 to 9 hold 251, rows 10 to 19 hold 252, and row 50
  // starts again at 251. The index runs row by row, matching the order time, y, x of the
  // dimensions with its single time step.
  for (int r = 0; r < kPolarGridRows; ++r)
    for (int c = 0; c < kPolarGridColumns; ++c)
      conc[size_t(r) * kPolarGridColumns + size_t(c)] =
          static_cast<unsigned char>(c < 152 ? value : 251 + (r / 10) % 5);
  check(nc_put_var_uchar(nc, conc_var, conc.data()));
  // Closing completes the file on disk, which has to happen before the importer opens it.
  check(nc_close(nc));
}

TEST(ImportRun, DateFromTheTimeCoordinateOfANetcdfGrid) {
  scratch_dir dir;
  ASSERT_NO_FATAL_FAILURE(write_cf_grid(dir.file("conc.nc"), 15607.5, 42));  // 2012-09-24, noon
  // The name conc.nc holds no date and no --date is given, which leaves the time coordinate as the
  // source. The half day in 15607.5 must not round the date up to the 25th. The window is the
  // whole grid, so the loops below can visit every row and column.
  run_result r = run_import({"--out", "c.grd", "--code", "30", "--window", "0,0,1440,180", "conc.nc"},
                            dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(dir.file("c.grd"));
  EXPECT_EQ(grd.substr(0, 10), "24.09.2012");
  int observed = 0, other = 0;
  for (int row = 1; row <= 180; ++row) {
    for (int column = 1; column <= 1440; ++column) {
      const int v = record_cell(grd, 0, 0, 1440, column, row);
      if (v == 42) ++observed;
      // Any value but 42 and the empty -1 is counted here, so a flag taken as ice, or averaged
      // into a neighbouring cell, would show.
      if (v != 42 && v != -1) ++other;
    }
  }
  // Without this lower bound a record left entirely empty would pass the check on the other
  // values.
  EXPECT_GT(observed, 10000);
  EXPECT_EQ(other, 0);  // the flags stay empty

  // The file name's date comes before the time coordinate, --date before both.
  ASSERT_NO_FATAL_FAILURE(write_cf_grid(dir.file("conc_20120101.nc"), 15607.5, 42));
  r = run_import({"--out", "d.grd", "--code", "30", "conc_20120101.nc"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("d.grd")).substr(0, 10), "01.01.2012");
  // This run writes to the same d.grd without --append, so its date must now stand at the start in
  // place of 01.01.2012.
  r = run_import({"--out", "d.grd", "--code", "30", "--date", "2013-05-06", "conc_20120101.nc"},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("d.grd")).substr(0, 10), "06.05.2013");
}

}  // namespace
}  // namespace icecomp::testing
