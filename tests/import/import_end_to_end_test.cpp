// Charts to the composite: icecomp-import, then icecomp with its series
// and NetCDF file on the result.
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// The area_km2 of a month in a series CSV; NaN where the field is empty (a
// month that measured nothing).
double series_area(const std::string& csv, int year, int month) {
  std::istringstream lines(csv);
  std::string line;
  const std::string key = std::to_string(year) + "," + std::to_string(month) + ",";
  while (std::getline(lines, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; k < 4; ++k) std::getline(fields, field, ',');
    return field.empty() ? std::nan("") : std::stod(field);
  }
  return -1;
}

TEST(ImportEndToEnd, PolarCapThroughTheSeriesAndTheNetcdfFile) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  // 100 % ice north of 80 N, the parallel densified to 0.125 degrees.
  write_sigrid_chart(dir.file("cap_20100915.shp"), polar,
                     {sigrid_polygon("I", "92", "POLYGON ((" + parallel_ring(polar, 80.0, 2880) + "))")});
  lay_empty_inputs(dir);
  write_file(dir.file("ctl_ct.txt"), "; the charts of 2010\n");

  const run_result imported =
      run_import({"--out", "cap.grd", "--code", "60", "--control", "ctl_ct.txt", "cap_20100915.shp"},
                 dir.path().string());
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(read_file(dir.file("ctl_ct.txt")), "; the charts of 2010\n'cap.grd' 0 0 1440 40 60 2010 2010\n");

  const run_result run = run_icecomp({"-y", "1,2010,12,2010", "--series", "series.csv", "--netcdf", "out.nc"},
                                     dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  // The cap's edge lies on a cell edge, so the cells hold it exactly: its
  // area on the WGS 84 ellipsoid (worked out apart from this code).
  const double cap = 3908572.76183657;
  const double area = series_area(read_file(dir.file("series.csv")), 2010, 9);
  EXPECT_NEAR(area, cap, 1e-6 * cap);
  // August saw no chart: its area is missing, not a measured 0.
  EXPECT_TRUE(std::isnan(series_area(read_file(dir.file("series.csv")), 2010, 8)));

  // The NetCDF file holds the cap in September: 100 north of 80 N, the
  // fill value south of it.
  GDALAllRegister();
  GDALDatasetH nc = GDALOpen(("NETCDF:\"" + dir.file("out.nc") + "\":ice_conc").c_str(), GA_ReadOnly);
  ASSERT_NE(nc, nullptr);
  GDALRasterBandH september = GDALGetRasterBand(nc, 9);
  ASSERT_NE(september, nullptr);
  std::vector<uint8_t> rows(1440 * 180);
  ASSERT_EQ(GDALRasterIO(september, GF_Read, 0, 0, 1440, 180, rows.data(), 1440, 180, GDT_Byte, 0, 0),
            CE_None);
  // The fill value's byte, whatever the variable's signedness.
  const auto empty = static_cast<uint8_t>(static_cast<int>(GDALGetRasterNoDataValue(september, nullptr)));
  GDALClose(nc);
  // The variable may run south to north; find the pole's row by its value.
  const bool north_up = rows[0] == 100;
  for (int row = 1; row <= 180; ++row) {
    const int stored = north_up ? row - 1 : 180 - row;
    EXPECT_EQ(rows[size_t(stored) * 1440 + 700], row <= 40 ? 100 : empty) << "row " << row;
  }
}

// A box of 100 % on cell edges, 70..75 N and 0..10 E, from a chart in
// polar stereographic: the series holds its area on the ellipsoid,
// a²(1 − e²)/2 · Δλ · (q̃(75°) − q̃(70°)), to the series' decimal.
TEST(ImportEndToEnd, BoxOnCellEdgesHasTheEllipsoidsArea) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  write_sigrid_chart(dir.file("box_20100915.shp"), polar,
                     {sigrid_polygon("I", "92", box_polygon(polar, 0.0, 70.0, 10.0, 75.0))});
  lay_empty_inputs(dir);
  write_file(dir.file("ctl_ct.txt"), "");
  const run_result imported =
      run_import({"--out", "box.grd", "--code", "60", "--control", "ctl_ct.txt", "box_20100915.shp"},
                 dir.path().string());
  ASSERT_EQ(imported.status, 0) << imported.err;
  const run_result run =
      run_icecomp({"-y", "9,2010,9,2010", "--series", "series.csv", "--quiet"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  const double box = 187281.370679971;  // worked out apart from this code
  EXPECT_NEAR(series_area(read_file(dir.file("series.csv")), 2010, 9), box, 1e-6 * box);
}

}  // namespace
}  // namespace icecomp::testing
