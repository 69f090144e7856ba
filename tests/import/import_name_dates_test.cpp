// Runs of the real icecomp-import on charts dated by their names and their
// layers' names, as the services and archives name them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// A chart of one box of 100 % ice, 70..71 N, 10..11 E, as a shapefile or
// a GeoPackage layer.
void write_box_chart(const std::string& path, const std::string& driver, const std::string& layer) {
  polygon_layer_spec spec;
  spec.driver = driver;
  spec.srs_wkt = wgs84_wkt();
  // A GeoPackage can carry a date in its layer's name while the file's name has none, so the
  // caller sets the two apart.
  spec.layer_name = layer;
  spec.field_names = {"POLY_TYPE", "CT"};
  spec.features = {sigrid_polygon("I", "92", box_polygon(spec.srs_wkt, 10, 70, 11, 71))};
  write_polygon_layer(path, spec);
}

// The two-digit year 97 reads as 1997. In 2012270 the last three digits are the day of the year:
// in a leap year August ends on day 244, so day 270 is 26 September. A name with only a year and a
// month, 201209, is dated to the 15th.
TEST(ImportNameDates, DatedByTheNameThenTheLayersName) {
  scratch_dir dir;
  write_box_chart(dir.file("arctic971230.shp"), "ESRI Shapefile", "arctic971230");
  write_box_chart(dir.file("charts.gpkg"), "GPKG", "nic_autoc2012270n_pl_a");
  write_box_chart(dir.file("x_20100301.gpkg"), "GPKG", "arctic120924");  // the file's name first
  write_box_chart(dir.file("sic_psn25_201209_v05.gpkg"), "GPKG", "chart");
  struct {
    const char* chart;
    const char* date;
    const char* record;
  } const cases[] = {
      {"arctic971230.shp", "1997-12-30", "30.12.1997\r\n"},
      {"charts.gpkg", "2012-09-26", "26.09.2012\r\n"},
      {"x_20100301.gpkg", "2010-03-01", "01.03.2010\r\n"},
      {"sic_psn25_201209_v05.gpkg", "2012-09-15", "15.09.2012\r\n"},
  };
  for (const auto& c : cases) {
    // Without --append each run replaces a.grd, so the first record read below is that of the
    // chart just imported.
    const run_result r = run_import({"--out", "a.grd", "--code", "50", c.chart}, dir.path().string());
    ASSERT_EQ(r.status, 0) << c.chart << ": " << r.err;
    // The window follows from the box at four cells to the degree, counted from 0 E and 90 N:
    // column 10 x 4 = 40, row (90 - 71) x 4 = 76, and one degree is 4 cells each way.
    EXPECT_EQ(r.out, "a.grd: 1 chart imported, " + std::string(c.date) + " to " + c.date +
                         ", window 40,76,4,4, code 50\n");
    EXPECT_EQ(read_file(dir.file("a.grd")).substr(0, 12), c.record) << c.chart;
  }
}

// Three names fit a date pattern but give no day: month 13, day 366 of 2011, which has 365, and 29
// February 2011. The last holds two valid dates that differ, the 24th and the mid-month 15th, and
// neither is preferred.
TEST(ImportNameDates, ImpossibleOrTwoDatesAreNamedAndDateOverrides) {
  scratch_dir dir;
  write_box_chart(dir.file("x_20101315.shp"), "ESRI Shapefile", "x_20101315");
  write_box_chart(dir.file("nic_autoc2011366n_pl_a.shp"), "ESRI Shapefile", "nic_autoc2011366n_pl_a");
  write_box_chart(dir.file("charts.gpkg"), "GPKG", "arctic110229");
  write_box_chart(dir.file("x_20120924_201209.shp"), "ESRI Shapefile", "x_20120924_201209");
  struct {
    const char* chart;
    const char* message;
  } const cases[] = {
      {"x_20101315.shp", "has an invalid date in its name: '20101315' (YYYYMMDD) is no date of the calendar"},
      {"nic_autoc2011366n_pl_a.shp",
       "has an invalid date in its name: '2011366n' (nic_autocYYYYDDDx) is no date of the calendar"},
      {"charts.gpkg",
       "has an invalid date in its layer's name: '110229' (arcticYYMMDD) is no date of the calendar"},
      {"x_20120924_201209.shp",
       "has two dates in its name: '20120924' (YYYYMMDD) is 2012-09-24, '201209' (_YYYYMM_) is 2012-09-15"},
  };
  for (const auto& c : cases) {
    const run_result r = run_import({"--out", "a.grd", "--code", "50", c.chart}, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.chart;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.chart);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("give --date YYYY-MM-DD"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.grd"))) << c.chart;

    // The same chart is imported once --date gives the day. This run writes another file, so that
    // a.grd stays absent for the next round's check.
    const run_result given = run_import(
        {"--out", "given.grd", "--code", "50", "--date", "2010-03-01", c.chart}, dir.path().string());
    EXPECT_EQ(given.status, 0) << c.chart << ": " << given.err;
  }
}

}  // namespace
}  // namespace icecomp::testing
