// Values of a real run that no other test pins: the series row of a month
// holds that month's cells, the NetCDF `nodata` attribute holds the whole
// missing-value code, and an empty period gives a NetCDF file without a
// year of statistics.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::write_file;

// One record of four cells in February 1950.
void lay_february(const scratch_dir& dir) {
  testing::lay_empty_inputs(dir);
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  write_file(dir.file("r.grd"), make_record("15.02.1950", 2, 2, {10, 20, 30, 40}));
}

TEST(PinnedOutputs, SeriesRowOfAMonthHoldsThatMonthsCells) {
  scratch_dir dir;
  lay_february(dir);
  const run_result r =
      run_icecomp({"-y", "1,1950,3,1950", "--series", "s.csv", "--quiet"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The cells of rows 1..2 (north of 89.75 N), columns 1..2; 15 % or more
  // counts as ice: the three cells of 20, 30, 40 %. A month without an
  // observation has empty figures.
  EXPECT_EQ(
      read_file(dir.file("s.csv")),
      "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,observed_fraction,extent_km2_AARI\n"
      "1950,1,,,0.0,0,0.000000,\n"
      "1950,2,11.9,3.9,13.6,4,0.000000,11.9\n"
      "1950,3,,,0.0,0,0.000000,\n");
}

int open_netcdf(const std::string& path) {
  int id = -1;
  EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
  return id;
}

size_t dim_length(int id, const char* name) {
  int dim = -1;
  size_t length = 0;
  EXPECT_EQ(nc_inq_dimid(id, name, &dim), NC_NOERR) << name;
  EXPECT_EQ(nc_inq_dimlen(id, dim, &length), NC_NOERR) << name;
  return length;
}

TEST(PinnedOutputs, NetcdfNodataHoldsTheWholeCode) {
  for (const int code : {-999, 32767, 122}) {
    scratch_dir dir;
    lay_february(dir);
    const run_result r = run_icecomp({"-y", "2,1950,2,1950", "-9", std::to_string(code), "--netcdf", "n.nc"},
                                     dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const int id = open_netcdf(dir.file("n.nc"));
    int nodata = 0;
    EXPECT_EQ(nc_get_att_int(id, NC_GLOBAL, "nodata", &nodata), NC_NOERR);
    EXPECT_EQ(nodata, code);
    nc_close(id);
  }
}

TEST(PinnedOutputs, EmptyPeriodGivesNoMonthAndNoYear) {
  for (const char* period : {"12,1950,1,1950", "1,1951,12,1950"}) {
    scratch_dir dir;
    lay_february(dir);
    const run_result r = run_icecomp({"-y", period, "--netcdf", "n.nc", "--quiet"}, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "icecomp: warning: the period -y " + std::string(period) +
                         " ends before it begins; the composites hold no month\n");
    const int id = open_netcdf(dir.file("n.nc"));
    EXPECT_EQ(dim_length(id, "time"), 0u) << period;
    EXPECT_EQ(dim_length(id, "year"), 0u) << period;
    nc_close(id);
  }
}

}  // namespace
}  // namespace icecomp
