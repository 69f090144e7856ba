// The same chart twice: named twice in one import, in any spelling, is
// refused; a date the regional file holds already is warned of on
// --append, and both records kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

void write_box_chart(const std::string& path, const char* ct) {
  const std::string wgs84 = wgs84_wkt();
  write_sigrid_chart(path, wgs84, {sigrid_polygon("I", ct, box_polygon(wgs84, 10, 70, 11, 71))});
}

// A chart in one file, which a second name (a hard link) opens whole.
void write_box_package(const std::string& path) {
  polygon_layer_spec spec;
  spec.driver = "GPKG";
  spec.srs_wkt = wgs84_wkt();
  spec.field_names = {"POLY_TYPE", "CT"};
  spec.features = {sigrid_polygon("I", "92", box_polygon(spec.srs_wkt, 10, 70, 11, 71))};
  write_polygon_layer(path, spec);
}

TEST(RepeatedCharts, TheSameChartNamedTwiceIsRefusedInEverySpelling) {
  scratch_dir dir;
  write_box_package(dir.file("a_20100301.gpkg"));
  std::filesystem::create_directory(dir.file("sub"));
  ASSERT_EQ(::link(dir.file("a_20100301.gpkg").c_str(), dir.file("hard_20100301.gpkg").c_str()), 0);
  std::filesystem::create_symlink("a_20100301.gpkg", dir.file("soft_20100301.gpkg"));
  const char* const twice[] = {"a_20100301.gpkg", "./a_20100301.gpkg", "sub/../a_20100301.gpkg",
                               "hard_20100301.gpkg", "soft_20100301.gpkg"};
  const auto before = folder_copy(dir);
  for (const char* second : twice) {
    const run_result r =
        run_import({"--out", "a.grd", "--code", "50", "a_20100301.gpkg", second}, dir.path().string());
    EXPECT_EQ(r.status, 2) << second;
    EXPECT_EQ(r.err,
              std::string(second) +
                  "\nIs the same chart as 'a_20100301.gpkg', named before it: each chart is imported once; "
                  "give it once\n");
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << second;
  }
  // A name in GDAL's syntax for a part of a file (two variables of one
  // NetCDF file are two charts) is compared as the name it is.
  const run_result r = run_import(
      {"--out", "a.grd", "--code", "50", "NETCDF:\"x.nc\":a", "NETCDF:\"x.nc\":a"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Is the same chart as 'NETCDF:\"x.nc\":a'"), std::string::npos) << r.err;
}

TEST(RepeatedCharts, AppendingADateTheFileHoldsIsWarnedAndBothRecordsKept) {
  scratch_dir dir;
  write_box_chart(dir.file("kept_20100308.shp"), "92");
  write_box_chart(dir.file("same_20100308.shp"), "30");
  write_box_chart(dir.file("early_20100301.shp"), "50");
  run_result r = run_import({"--out", "a.grd", "--code", "50", "kept_20100308.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_import({"--out", "a.grd", "--code", "50", "--append", "--window", "40,76,4,4", "same_20100308.shp",
                  "early_20100301.shp", "kept_20100308.shp"},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "icecomp-import: warning: a.grd already holds a record of 2010-03-08; the record of "
            "same_20100308.shp is added after it, and both are kept\n"
            "icecomp-import: warning: a.grd already holds a record of 2010-03-08; the record of "
            "kept_20100308.shp is added after it, and both are kept\n");
  const std::string grd = read_file(dir.file("a.grd"));
  const size_t record = 12 + 6 * 4;
  ASSERT_EQ(grd.size(), 4 * record);
  const struct {
    const char* date;
    int value;
  } expected[] = {{"01.03.2010", 50}, {"08.03.2010", 100}, {"08.03.2010", 30}, {"08.03.2010", 100}};
  for (size_t k = 0; k < std::size(expected); ++k) {
    const std::string_view at = std::string_view(grd).substr(k * record, record);
    EXPECT_EQ(at.substr(0, 10), expected[k].date) << "record " << k;
    EXPECT_EQ(record_cell(at, 40, 76, 4, 41, 77), expected[k].value) << "record " << k;
  }
}

}  // namespace
}  // namespace icecomp::testing
