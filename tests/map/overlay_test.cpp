// Coastlines and region outlines drawn by the real executable from layers
// built with GDAL here: their pixels lie where PROJ projects the vertices,
// land is filled apart from the unobserved grey, a line across 180 is one
// short line, the 45 N edge cuts them, and a bad layer changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "gdal_fixtures/gdal_fixtures.h"
#include "map/map_layout.h"
#include "map/overlay_layers.h"
#include "map/palette.h"
#include "map/projection.h"
#include "map_fixture.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::run_program;
using icecomp::testing::scratch_dir;
using testing::png_image;

constexpr int kWidth = 800;
constexpr int kTolerance = 30;

// Whether a pixel within `radius` of (lon, lat) on the map is near `colour`.
bool colour_near(const png_image& png, const map_layout& layout, double lon, double lat, rgb colour,
                 int radius = 1) {
  int x = 0, y = 0;
  testing::pixel_of(layout, kDefaultCrs, lon, lat, x, y);
  const pixel_box box{static_cast<double>(x - radius), static_cast<double>(y - radius),
                      static_cast<double>(2 * radius + 1), static_cast<double>(2 * radius + 1)};
  return png.count_near(box, colour, kTolerance) > 0;
}

class OverlayMap : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_byte_grids(dir.file("run")); }
  icecomp::testing::run_result draw(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--month", "1971-03", "--width", std::to_string(kWidth),
                                     "-o",      "map.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("run");
    return run_program(ICECOMP_MAP_EXE, args, dir.path().string());
  }
  // A polygon layer regions.geojson (one region "a") and a raster mask
  // plain.tif of code 1 over the whole map, without flags.
  void write_plain_layers() {
    icecomp::testing::polygon_layer_spec regions;
    regions.driver = "GeoJSON";
    regions.srs_wkt = icecomp::testing::wgs84_wkt();
    regions.field_names = {"name"};
    regions.features = {{"POLYGON ((0 60, 10 60, 10 70, 0 60))", {{"name", "a"}}}};
    icecomp::testing::write_polygon_layer(dir.file("regions.geojson"), regions);
    icecomp::testing::raster_spec mask;
    mask.srs_wkt = icecomp::testing::wgs84_wkt();
    mask.transform = {0, 1, 0, 90, 0, -1};
    mask.width = 360;
    mask.height = 30;
    mask.values.assign(360 * 30, 1);
    icecomp::testing::write_raster(dir.file("plain.tif"), mask);
  }
  scratch_dir dir;
  const map_projection projection{kDefaultCrs};
  const map_layout layout = make_map_layout(kWidth, projection);
};

TEST_F(OverlayMap, CoastPixelsLieWhereProjProjectsTheVerticesAndLandIsFilled) {
  // A land box in a polar stereographic system of its own, not the map's.
  const std::string polar = icecomp::testing::polar_stereo_wkt();
  icecomp::testing::polygon_layer_spec land;
  land.driver = "GeoJSON";
  land.srs_wkt = polar;
  land.field_names = {"name"};
  land.features = {{"POLYGON ((" + icecomp::testing::lon_lat_box_ring(polar, 20, 55, 60, 70, 8) + "))", {}}};
  icecomp::testing::write_polygon_layer(dir.file("coast.geojson"), land);
  const auto r = draw({"--coast", "coast.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("map.png"));
  ASSERT_TRUE(png.ok());
  // The box's vertices: corners and the points every 5 degrees along its sides.
  for (double lon = 20; lon <= 60; lon += 5) {
    EXPECT_TRUE(colour_near(png, layout, lon, 55, kCoastColour)) << lon << " 55";
    EXPECT_TRUE(colour_near(png, layout, lon, 70, kCoastColour)) << lon << " 70";
  }
  for (const double lat : {55.0, 58.75, 62.5, 66.25, 70.0}) {
    EXPECT_TRUE(colour_near(png, layout, 20, lat, kCoastColour)) << "20 " << lat;
    EXPECT_TRUE(colour_near(png, layout, 60, lat, kCoastColour)) << "60 " << lat;
  }
  EXPECT_TRUE(colour_near(png, layout, 42, 63, kLandColour, 0));
  EXPECT_FALSE(colour_near(png, layout, 42, 63, kEmptyCellColour, 0));
  EXPECT_TRUE(colour_near(png, layout, 93, 63, kEmptyCellColour, 0));  // unobserved sea stays grey
  EXPECT_FALSE(colour_near(png, layout, 40, 50, kCoastColour, 3));     // no line inside the box
}

TEST_F(OverlayMap, ALineAcross180IsOneShortLineAndTheEdgeCutsLines) {
  icecomp::testing::polygon_layer_spec lines;
  lines.driver = "GeoJSON";
  lines.srs_wkt = icecomp::testing::wgs84_wkt();
  lines.features = {{"LINESTRING (170 72, -170 72)", {}}, {"LINESTRING (100 40, 100 52)", {}}};
  icecomp::testing::write_polygon_layer(dir.file("lines.geojson"), lines);
  const auto r = draw({"--coast", "lines.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("map.png"));
  for (const double lon : {171.0, 175.0, 180.0, -175.0, -171.0}) {
    EXPECT_TRUE(colour_near(png, layout, lon, 72, kCoastColour, 2)) << lon;
  }
  // The long way round would pass here.
  for (const double lon : {0.0, 90.0, -90.0, 150.0}) {
    EXPECT_FALSE(colour_near(png, layout, lon, 72, kCoastColour, 2)) << lon;
  }
  EXPECT_TRUE(colour_near(png, layout, 100, 48, kCoastColour));
  EXPECT_FALSE(colour_near(png, layout, 100, 42, kCoastColour, 2));  // south of 45 N
}

TEST_F(OverlayMap, RegionOutlinesAreDrawnWithTheirNames) {
  const std::string wgs84 = icecomp::testing::wgs84_wkt();
  icecomp::testing::polygon_layer_spec regions;
  regions.driver = "GeoJSON";
  regions.srs_wkt = wgs84;
  regions.field_names = {"code", "label"};
  regions.features = {{"POLYGON ((" + icecomp::testing::lon_lat_box_ring(wgs84, 200, 55, 260, 75, 20) + "))",
                       {{"code", "4"}, {"label", "Beaufort"}}}};
  icecomp::testing::write_polygon_layer(dir.file("regions.geojson"), regions);
  const auto plain = draw({"--regions", "regions.geojson", "--regions-field", "label", "-o", "plain.png"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  png_image png(dir.file("plain.png"));
  EXPECT_TRUE(colour_near(png, layout, 230, 55, kRegionColour));
  EXPECT_TRUE(colour_near(png, layout, 200, 65, kRegionColour));
  // The name, in the region colour, near the middle of the box.
  int x = 0, y = 0;
  testing::pixel_of(layout, kDefaultCrs, 230, 66, x, y);
  EXPECT_GT(png.count_near({x - 60.0, y - 30.0, 120.0, 60.0}, kRegionColour, kTolerance), 10);
}

TEST_F(OverlayMap, ARasterMaskIsOutlinedAlongTheCellsItPlaces) {
  // Two regions in longitude and latitude: 0..90 E and 90..180 E, north of
  // 60 N; "land" between 180 and 270 E is no region.
  icecomp::testing::raster_spec mask;
  mask.srs_wkt = icecomp::testing::wgs84_wkt();
  mask.transform = {0, 1, 0, 90, 0, -1};
  mask.width = 360;
  mask.height = 30;
  mask.type = "Int16";
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 360; ++col)
      mask.values.push_back(col < 90 ? 1 : col < 180 ? 2 : col < 270 ? 9 : 0);
  }
  mask.metadata = {{"flag_values", "0 1 2 9"}, {"flag_meanings", "outside First Second land"}};
  icecomp::testing::write_raster(dir.file("mask.tif"), mask);
  const auto r = draw({"--regions", "mask.tif"});
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("map.png"));
  for (const double lat : {65.0, 75.0, 85.0}) {
    EXPECT_TRUE(colour_near(png, layout, 90, lat, kRegionColour)) << "90 E " << lat;      // between the two
    EXPECT_TRUE(colour_near(png, layout, 180, lat, kRegionColour)) << "180 " << lat;      // to the land
    EXPECT_FALSE(colour_near(png, layout, 225, lat, kRegionColour, 2)) << "225 " << lat;  // inside no region
  }
  EXPECT_TRUE(colour_near(png, layout, 45, 60, kRegionColour));      // the regions' south edge
  EXPECT_FALSE(colour_near(png, layout, 20, 66, kRegionColour, 2));  // inside, away from the name

  // The same codes without flags: named by a names file, else refused.
  mask.metadata.clear();
  icecomp::testing::write_raster(dir.file("plain.tif"), mask);
  icecomp::testing::write_file(dir.file("names.txt"), "1,First\n2,Second\n9,land\n");
  EXPECT_EQ(draw({"--regions", "plain.tif", "--regions-names", "names.txt", "-o", "named.png"}).status, 0);
  const auto unnamed = draw({"--regions", "plain.tif", "-o", "unnamed.png"});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_NE(unnamed.err.find("--regions-names FILE"), std::string::npos) << unnamed.err;
  EXPECT_FALSE(icecomp::testing::file_exists(dir.file("unnamed.png")));
}

TEST_F(OverlayMap, ALayerThatCannotBeReadEndsTheRunAndWritesNoPicture) {
  icecomp::testing::write_file(dir.file("broken.geojson"), "{ not json");
  write_plain_layers();
  icecomp::testing::write_file(dir.file("bad_names.txt"), "1,First\nnot a line\n");
  struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      // A fault of the names file names that file, not the mask.
      {{"--regions", "plain.tif", "--regions-names", "bad_names.txt"}, "region names bad_names.txt, line 2"},
      {{"--regions", "plain.tif", "--regions-names", "missing.txt"}, "region names missing.txt"},
      {{"--coast", "missing.geojson"}, "option --coast missing.geojson"},
      {{"--coast", "broken.geojson"}, "option --coast broken.geojson"},
      {{"--regions", "broken.geojson"}, "option --regions broken.geojson"},
      {{"--regions", "regions.geojson", "--regions-field", "nope"}, "option --regions regions.geojson"},
  };
  for (const auto& c : cases) {
    const auto r = draw(c.args);
    EXPECT_EQ(r.status, 2) << c.first_line;
    EXPECT_EQ(r.err.substr(0, c.first_line.size()), c.first_line) << r.err;
    EXPECT_FALSE(icecomp::testing::file_exists(dir.file("map.png")));
  }
}

// The picture never replaces a layer or names file it was drawn with.
TEST_F(OverlayMap, ThePictureReplacesNoLayerItWasDrawnFrom) {
  write_plain_layers();
  icecomp::testing::write_file(dir.file("names.txt"), "1,First\n");
  const std::vector<std::string> cases[] = {
      {"--coast", "regions.geojson", "-o", "regions.geojson"},
      {"--regions", "regions.geojson", "-o", "./regions.geojson"},
      {"--regions", "plain.tif", "--regions-names", "names.txt", "-o", "plain.tif"},
      {"--regions", "plain.tif", "--regions-names", "names.txt", "-o", "names.txt"},
      {"--regions", "GTIFF_DIR:1:plain.tif", "--regions-names", "names.txt", "-o", "plain.tif"},
  };
  const auto before = icecomp::testing::folder_copy(dir);
  for (const auto& c : cases) {
    const auto r = draw(c);
    EXPECT_EQ(r.status, 2) << c.back();
    EXPECT_NE(r.err.find("is also an input of this run"), std::string::npos) << r.err;
    EXPECT_EQ(icecomp::testing::changes(before, icecomp::testing::folder_copy(dir)), "") << c.back();
  }
}

}  // namespace
}  // namespace icecomp::map
