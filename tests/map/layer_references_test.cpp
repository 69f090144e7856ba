// The maps' coastline and region layers are read only from the files
// named: no reference followed, no network location opened, and a layer
// that GDAL cannot read to its end draws no picture.
#include <cpl_conv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "gdal_fixtures/gdal_fixtures.h"
#include "map_fixture.h"
#include "support/silent_server.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::scratch_dir;

// A layer of three land boxes in longitude and latitude, 20 degrees apart.
icecomp::testing::polygon_layer_spec land_boxes() {
  icecomp::testing::polygon_layer_spec land;
  land.driver = "ESRI Shapefile";
  land.srs_wkt = icecomp::testing::wgs84_wkt();
  land.field_names = {"name"};
  for (int k = 0; k < 3; ++k) {
    const std::string w = std::to_string(20 * k), e = std::to_string(20 * k + 10);
    land.features.push_back(
        {"POLYGON ((" + w + " 60, " + e + " 60, " + e + " 70, " + w + " 70, " + w + " 60))",
         {{"name", "a"}}});
  }
  return land;
}

TEST(LayerReferences, ALayerThatReadsElsewhereOrIsCutShortDrawsNoPicture) {
  scratch_dir dir, other;
  testing::write_byte_grids(dir.file("run"));
  icecomp::testing::write_polygon_layer(other.file("coast.shp"), land_boxes());
  icecomp::testing::write_file(dir.file("coast.vrt"),
                               "<OGRVRTDataSource><OGRVRTLayer name=\"coast\"><SrcDataSource>" +
                                   other.file("coast.shp") +
                                   "</SrcDataSource></OGRVRTLayer></OGRVRTDataSource>\n");
  icecomp::testing::write_polygon_layer(dir.file("shp.shp"), land_boxes());
  std::filesystem::resize_file(dir.file("shp.shp"), std::filesystem::file_size(dir.file("shp.shp")) - 20);
  icecomp::testing::write_polygon_layer(dir.file("dbf.shp"), land_boxes());
  std::filesystem::resize_file(dir.file("dbf.dbf"), std::filesystem::file_size(dir.file("dbf.dbf")) - 5);
  const icecomp::testing::silent_server server;
  const std::string url = "/vsicurl/" + server.url("c.shp");

  struct {
    std::vector<std::string> layer;
    std::string message;
  } const cases[] = {
      {{"--coast", "coast.vrt"}, "(OGR_VRT), which reads the files or URLs named inside it"},
      {{"--regions", "coast.vrt"}, "(OGR_VRT), which reads the files or URLs named inside it"},
      {{"--coast", url}, "names a network location, which is not read"},
      {{"--coast", "shp.shp"}, "cannot be read to its end"},
      {{"--regions", "dbf.shp"}, "cannot be read to its end"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--month", "1971-03", "--width", "400", "-o", "map.png"};
    args.insert(args.end(), c.layer.begin(), c.layer.end());
    args.push_back("run");
    icecomp::testing::background_run run(ICECOMP_MAP_EXE, args, dir.path().string());
    const auto start = std::chrono::steady_clock::now();
    const icecomp::testing::run_result r = run.finish(std::chrono::seconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.layer[1];
    EXPECT_EQ(r.status, 2) << c.layer[1];
    const std::string first_line = "option " + c.layer[0] + " " + c.layer[1];
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), first_line) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(icecomp::testing::file_exists(dir.file("map.png"))) << c.layer[1];
  }
}

// PROJ reports a point it cannot transform as a failure: such points split
// the line where they lie and are no read error.
TEST(LayerReferences, PointsProjCannotTransformAreNoReadError) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  OGRSpatialReference ortho;
  ASSERT_EQ(ortho.importFromProj4("+proj=ortho +lat_0=90 +lon_0=0 +datum=WGS84"), OGRERR_NONE);
  char* wkt = nullptr;
  ortho.exportToWkt(&wkt);
  icecomp::testing::polygon_layer_spec coast;
  coast.srs_wkt = wkt;
  CPLFree(wkt);
  coast.field_names = {"name"};
  // A line from the pole out past the edge of the visible hemisphere.
  coast.features = {{"LINESTRING (0 0, 1000000 0, 2000000 0, 9000000 9000000, 3000000 0)", {{"name", "a"}}}};
  icecomp::testing::write_polygon_layer(dir.file("coast.shp"), coast);
  const auto r = icecomp::testing::run_program(
      ICECOMP_MAP_EXE,
      {"--month", "1971-03", "--width", "400", "-o", "map.png", "--coast", "coast.shp", "run"},
      dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(icecomp::testing::file_exists(dir.file("map.png")));
}

}  // namespace
}  // namespace icecomp::map
