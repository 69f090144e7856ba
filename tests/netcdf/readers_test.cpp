// The file as the field's own tools read it: ncdump, CDO and xarray (each
// skipped where it is not installed).
#include <gtest/gtest.h>

#include "netcdf/write_netcdf.h"
#include "netcdf_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::netcdf_fixture;
using testing::run_program;
using testing::run_result;
using testing::scratch_dir;

// Runs a shell command in `dir`.
run_result run_in(const scratch_dir& dir, const std::string& command) {
  // The working directory is the scratch directory, so commands can name out.nc without a path.
  return run_program("/bin/sh", {"-c", command}, dir.path().string());
}

bool have(const std::string& tool) {
  // `command -v` exits with 0 only when the shell can resolve the name, so the tool itself is not
  // started.
  return run_program("/bin/sh", {"-c", "command -v " + tool}, "/").status == 0;
}

class Readers : public ::testing::Test {
 protected:
  // GoogleTest builds a new object for each test, so every test gets its own directory and file.
  // The store is gone once this returns; the tools see only what was written.
  void SetUp() override {
    netcdf_fixture fx;
    write_netcdf(dir_.file("out.nc"), "out.nc", fx.store, fx.content, fx.pool);
  }
  scratch_dir dir_;
};

TEST_F(Readers, NcdumpHeader) {
  // GTEST_SKIP returns from the test body, so nothing below runs without the tool.
  if (!have("ncdump")) GTEST_SKIP() << "ncdump is not installed (Debian package netcdf-bin)";
  const run_result r = run_in(dir_, "ncdump -h out.nc");
  ASSERT_EQ(r.status, 0) << r.err;
  // The lines are searched for one by one, so their order in the header is free. They also pin
  // types: the suffix in -32768s marks a short, and "time = 4" a fixed dimension, since an
  // unlimited one prints as UNLIMITED.
  for (const char* line :
       {"time = 4 ;", "lat = 180 ;", "lon = 1440 ;", "ubyte ice_conc(time, lat, lon) ;",
        "ubyte ice_conc_status(time, lat, lon) ;", "double cell_area(lat, lon) ;",
        "short nobs(time, lat, lon) ;", "short source(time, lat, lon) ;", "source:_FillValue = -32768s ;",
        "int64 obs_per_source(year, service) ;", ":Conventions = \"CF-1.8, ACDD-1.3\" ;"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

TEST_F(Readers, CdoSinfon) {
  if (!have("cdo")) GTEST_SKIP() << "cdo is not installed (Debian package cdo)";
  const run_result r = run_in(dir_, "cdo -s sinfon out.nc");
  ASSERT_EQ(r.status, 0) << r.err;
  // The grid texts agree with each other: 1440 x 180 = 259200 points, 0.125 + 1439 x 0.25 =
  // 359.875 and 89.875 - 179 x 0.25 = 45.125.
  for (const char* text :
       {"ice_conc", "ice_conc_min", "ice_conc_max", "nobs", "source", "lonlat", "points=259200 (1440x180)",
        "lon : 0.125 to 359.875 by 0.25 degrees_east", "lat : 89.875 to 45.125 by -0.25 degrees_north",
        "1950-11-15 00:00:00", "1951-02-15 00:00:00"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

TEST_F(Readers, XarrayOpenDataset) {
  // Debian's interpreter, which has python3-xarray, before any other first
  // on the path.
  const std::string python = testing::file_exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // Importing the module tests the interpreter and xarray together; a failure of either skips the
  // test.
  if (run_program("/bin/sh", {"-c", python + " -c 'import xarray'"}, "/").status != 0) {
    GTEST_SKIP() << "xarray is not installed (Debian package python3-xarray)";
  }
  // The hand-set cells of the first month (column 10..12, row 5) hold 1, 2
  // and 3 observations of 101: empty (the fill decodes as NaN) with every
  // status bit set.
  const std::string script =
      "import xarray as xr, math\n"
      "ds = xr.open_dataset('out.nc')\n"
      "print(dict(ds.sizes))\n"
      "print([str(t)[:10] for t in ds.time.values])\n"
      "print(list(ds.nobs.isel(time=0, lat=4, lon=slice(9, 12)).values))\n"
      "print(list(ds.ice_conc.isel(time=0, lat=4, lon=slice(9, 12)).values))\n"
      "print('status', [int(v) for v in ds.ice_conc_status.isel(time=0, lat=4, lon=slice(9, 12)).values])\n"
      "print('max', float(ds.ice_conc.max()), float(ds.ice_conc_max.max()))\n"
      "print(float(ds.lat[0]), float(ds.lon[-1]), ds.attrs['min_obs'])\n";
  // A file spares the script, with its quotes and line breaks, from passing through the shell.
  testing::write_file(dir_.file("check.py"), script);
  const run_result r = run_in(dir_, python + " check.py");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("'time': 4, 'nv': 2, 'lat': 180, 'lon': 1440, 'year': 2, 'service': 9"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("['1950-11-15', '1950-12-15', '1951-01-15', '1951-02-15']"), std::string::npos)
      << r.out;
  // isel counts from 0, so lat=4 and lon 9..11 are row 5 and columns 10..12. The counts stay even
  // where the concentration is empty.
  EXPECT_NE(r.out.find("[1, 2, 3]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[nan, nan, nan]"), std::string::npos) << r.out;
  // 7 = 1 + 2 + 4: mean, minimum and maximum are all 101. The bits are there because min_obs is 1;
  // below min_obs the status would be fill, decoded as NaN, and int() would raise an error.
  EXPECT_NE(r.out.find("status [7, 7, 7]"), std::string::npos) << r.out;
  // Values of 101 were written as fill and decode as NaN, which max() skips, so 100 is the largest
  // left.
  EXPECT_NE(r.out.find("max 100.0 100.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("89.875 359.875 1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace icecomp
