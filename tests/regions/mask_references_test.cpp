// A region mask is read only from the file named: `icecomp --regions`
// follows no reference, opens no network location, runs no inline Python,
// and a mask that GDAL cannot read to its end ends the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "gdal_fixtures/hdf5_fixtures.h"
#include "mask_fixture.h"
#include "support/silent_server.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::scratch_dir;

// A VRT mask of 16 × 4 pixels at 0..16 E, 86..90 N whose codes are named
// (1 "Central"), its band given by `band` (the subclass and the source).
std::string mask_vrt(const std::string& band) {
  return "<VRTDataset rasterXSize=\"16\" rasterYSize=\"4\">\n"
         "  <SRS>EPSG:4326</SRS>\n"
         "  <GeoTransform>0, 1, 0, 90, 0, -1</GeoTransform>\n"
         "  <VRTRasterBand dataType=\"Byte\" band=\"1\"" +
         band +
         "  <Metadata><MDI key=\"flag_values\">0 1</MDI>"
         "<MDI key=\"flag_meanings\">outside Central</MDI></Metadata>\n"
         "  </VRTRasterBand>\n"
         "</VRTDataset>\n";
}

std::string raw_band(const std::string& source) {
  return " subClass=\"VRTRawRasterBand\">\n    <SourceFilename relativetoVRT=\"0\">" + source +
         "</SourceFilename>\n"
         "    <ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>16</LineOffset>\n";
}

// Python that creates `marker` and fills the band with code 1.
std::string python_band(const std::string& marker) {
  return " subClass=\"VRTDerivedRasterBand\">\n" + testing::python_pixel_function(marker, 1);
}

void cut(const std::string& path, std::uintmax_t bytes) {
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - bytes);
}

TEST(MaskReferences, AMaskThatReadsElsewhereOrIsCutShortEndsTheRunAtOnceChangingNoOutput) {
  scratch_dir dir, other;
  const std::string d = dir.path().string();
  const testing::run_result gen =
      testing::run_program(testing::example_exe(), {"--out", d, "--size", "0.1", "--years", "1971,1971"}, "");
  ASSERT_EQ(gen.status, 0) << gen.err;
  ASSERT_EQ(testing::run_icecomp({"-y", "1,1971,3,1971", "--quiet"}, d).status, 0);
  testing::silent_server server;
  const std::string url = server.url("mask.tif");
  testing::write_file(other.file("codes.bin"), std::string(64, char(1)));
  testing::write_file(dir.file("raw.vrt"), mask_vrt(raw_band(other.file("codes.bin"))));
  testing::write_file(dir.file("python.vrt"), mask_vrt(python_band(other.file("marker"))));
  const std::string polar = testing::polar_stereo_wkt();
  for (const char* name : {"shp", "dbf"}) {
    testing::write_polygon_layer(dir.file(std::string(name) + ".shp"),
                                 testing::plan_polygons(polar, "ESRI Shapefile"));
  }
  cut(dir.file("shp.shp"), 40);  // into the last polygon
  cut(dir.file("dbf.dbf"), 5);   // into the last record
  testing::write_raster(dir.file("cut.tif"), testing::plan_raster(polar));
  cut(dir.file("cut.tif"), std::filesystem::file_size(dir.file("cut.tif")) / 2);
  // Its .aux.xml side file takes the overviews from a file elsewhere.
  testing::write_raster(dir.file("ovr.tif"), testing::plan_raster(polar));
  testing::write_raster(other.file("secret.tif"), testing::plan_raster(polar));
  testing::write_file(dir.file("ovr.tif.aux.xml"),
                      "<PAMDataset><Metadata domain=\"OVERVIEWS\"><MDI key=\"OVERVIEW_FILE\">" +
                          other.file("secret.tif") + "</MDI></Metadata></PAMDataset>\n");
  // A NetCDF-4 mask whose variable keeps its codes in a file elsewhere.
  testing::write_chart_with_external_values(dir.file("ext.nc"), other.file("codes.bin"));
  const auto before = testing::folder_copy(dir);

  struct {
    std::vector<std::string> mask;
    std::string message;
  } const cases[] = {
      {{"raw.vrt"}, "(VRT), which reads the files or URLs named inside it"},
      {{"python.vrt"}, "(VRT), which reads the files or URLs named inside it"},
      {{"/vsicurl/" + url}, "names a network location, which is not read"},
      {{"ovr.tif"}, "reads " + other.file("secret.tif") + ", a file other than the one named"},
      {{"shp.shp", "--regions-field", "name"}, "cannot be read to its end"},
      {{"dbf.shp", "--regions-field", "name"}, "cannot be read to its end"},
      {{"cut.tif"}, "cannot be read"},
      {{"ext.nc"},
       "reads other files (its variable /ice takes its values from " + other.file("codes.bin") + ")"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-y",    "1,1971,3,1971", "--quiet", "--region-series",
                                     "r.csv", "--regions"};
    args.insert(args.end(), c.mask.begin(), c.mask.end());
    testing::background_run run(testing::icecomp_exe(), args, d,
                                [] { setenv("GDAL_VRT_ENABLE_PYTHON", "YES", 1); });
    const auto start = std::chrono::steady_clock::now();
    const testing::run_result r = run.finish(std::chrono::seconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.mask[0];
    EXPECT_EQ(r.status, 2) << c.mask[0];
    const std::string first_line = "region mask " + c.mask[0];
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), first_line) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(testing::changes(before, testing::folder_copy(dir)), "") << c.mask[0];
  }
  EXPECT_FALSE(testing::file_exists(other.file("marker")));
}

}  // namespace
}  // namespace icecomp
