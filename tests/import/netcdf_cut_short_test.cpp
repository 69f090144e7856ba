// A classic NetCDF chart cut short (a download that stopped): the NetCDF
// library reads the missing values as zeros without an error, so the
// importer tells it by the file's size against what its header needs.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// 30 % on 1-degree cells of longitude and latitude, 0..8 E, 86..90 N, in
// the classic format `format` (NC_CLASSIC_MODEL, NC_64BIT_OFFSET; GDAL
// does not open CDF-5); with `by_record` along an unlimited time of one
// step.
void write_classic_chart(const std::string& path, int format, bool by_record) {
  int nc = 0, time_dim, dims[3], lat_var, lon_var, crs_var, conc_var;
  check(nc_create(path.c_str(), format | NC_CLOBBER, &nc));
  check(nc_def_dim(nc, "time", NC_UNLIMITED, &time_dim));
  check(nc_def_dim(nc, "lat", 4, &dims[1]));
  check(nc_def_dim(nc, "lon", 8, &dims[2]));
  dims[0] = time_dim;
  check(nc_def_var(nc, "lat", NC_DOUBLE, 1, &dims[1], &lat_var));
  check(nc_put_att_text(nc, lat_var, "units", 13, "degrees_north"));
  check(nc_def_var(nc, "lon", NC_DOUBLE, 1, &dims[2], &lon_var));
  check(nc_put_att_text(nc, lon_var, "units", 12, "degrees_east"));
  check(nc_def_var(nc, "crs", NC_INT, 0, nullptr, &crs_var));
  check(nc_put_att_text(nc, crs_var, "grid_mapping_name", 18, "latitude_longitude"));
  check(nc_def_var(nc, "conc", NC_BYTE, by_record ? 3 : 2, by_record ? dims : dims + 1, &conc_var));
  check(nc_put_att_text(nc, conc_var, "units", 1, "%"));
  check(nc_put_att_text(nc, conc_var, "grid_mapping", 3, "crs"));
  check(nc_enddef(nc));
  const double lat[] = {89.5, 88.5, 87.5, 86.5};
  const double lon[] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  check(nc_put_var_double(nc, lat_var, lat));
  check(nc_put_var_double(nc, lon_var, lon));
  const std::vector<signed char> conc(32, 30);
  const size_t start[] = {0, 0, 0}, count[] = {1, 4, 8};
  if (by_record) {
    check(nc_put_vara_schar(nc, conc_var, start, count, conc.data()));
  } else {
    check(nc_put_var_schar(nc, conc_var, conc.data()));
  }
  check(nc_close(nc));
}

TEST(NetcdfCutShort, AClassicChartCutShortIsRefusedAndAWholeOneImports) {
  struct {
    const char* name;
    int format;
    bool by_record;
  } const cases[] = {
      {"cdf1", NC_CLASSIC_MODEL, false},
      {"cdf1_records", NC_CLASSIC_MODEL, true},
      {"cdf2", NC_64BIT_OFFSET, false},
      {"cdf2_records", NC_64BIT_OFFSET, true},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    const std::string whole = std::string(c.name) + "_20100301.nc",
                      cut = std::string(c.name) + "_20100302.nc";
    ASSERT_NO_FATAL_FAILURE(write_classic_chart(dir.file(whole), c.format, c.by_record));
    std::filesystem::copy_file(dir.file(whole), dir.file(cut));
    // The last values are the concentrations': a few bytes of them go.
    std::filesystem::resize_file(dir.file(cut), std::filesystem::file_size(dir.file(cut)) - 5);

    const run_result ok = run_import({"--out", "w.grd", "--code", "30", whole}, dir.path().string());
    ASSERT_EQ(ok.status, 0) << c.name << "\n" << ok.err;
    EXPECT_EQ(record_cell(read_file(dir.file("w.grd")), 0, 0, 32, 32, 16), 30) << c.name;

    const auto before = folder_copy(dir);
    const run_result r = run_import({"--out", "c.grd", "--code", "30", cut}, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), cut) << r.err;
    EXPECT_NE(r.err.find("is cut short"), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.name;
  }
}

}  // namespace
}  // namespace icecomp::testing
