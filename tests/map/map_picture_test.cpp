// Maps drawn by the real executable from small fixtures, decoded again: the
// size, the colour under known cells (found with PROJ here), the grey of
// empty cells, and that the title and legend are drawn.
#include <gtest/gtest.h>

#include "map/map_layout.h"
#include "map/palette.h"
#include "map/projection.h"
#include "map_fixture.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::run_program;
using icecomp::testing::scratch_dir;
using testing::kBlocks;
using testing::png_image;

constexpr rgb kViridisLow{68, 1, 84};
constexpr rgb kViridisMid{33, 145, 140};
constexpr rgb kViridisHigh{253, 231, 37};
constexpr rgb kPlasmaLow{13, 8, 135};
constexpr rgb kPlasmaHigh{240, 249, 33};

icecomp::testing::run_result draw(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(ICECOMP_MAP_EXE, args, cwd);
}

rgb colour_at(const png_image& png, const map_layout& layout, const char* crs, double lon, double lat) {
  int x = 0, y = 0;
  testing::pixel_of(layout, crs, lon, lat, x, y);
  EXPECT_TRUE(x >= 0 && x < png.width() && y >= 0 && y < png.height()) << lon << " " << lat;
  return png.at(x, y);
}

void expect_rgb(rgb got, rgb want, const std::string& what) {
  EXPECT_EQ(got, want) << what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
}

struct crs_case {
  const char* crs;
  int width;
};

class ConcentrationMap : public ::testing::TestWithParam<crs_case> {};

// The mean of March in two polar CRSs and two widths: each block shows its
// value's colour on viridis, 101 the special colour, empty cells grey.
TEST_P(ConcentrationMap, CellsShowTheirValuesEmptyCellsGrey) {
  const crs_case c = GetParam();
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  const auto r = draw({"--month", "1971-03", "--kind", "mea", "--crs", c.crs, "--width",
                       std::to_string(c.width), "-o", "mean.png", "run"},
                      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;

  png_image png(dir.file("mean.png"));
  ASSERT_TRUE(png.ok());
  const map_projection projection(c.crs);
  const map_layout layout = make_map_layout(c.width, projection);
  EXPECT_EQ(png.width(), c.width);
  EXPECT_EQ(png.height(), layout.height);

  expect_rgb(colour_at(png, layout, c.crs, kBlocks[0].lon, kBlocks[0].lat), kViridisLow, "0 %");
  expect_rgb(colour_at(png, layout, c.crs, kBlocks[1].lon, kBlocks[1].lat), kViridisHigh, "100 %");
  expect_rgb(colour_at(png, layout, c.crs, kBlocks[2].lon, kBlocks[2].lat), kSpecialValueColour, "101");
  expect_rgb(colour_at(png, layout, c.crs, kBlocks[3].lon, kBlocks[3].lat), kViridisMid, "50 %");
  expect_rgb(colour_at(png, layout, c.crs, testing::kEmptyLon, testing::kEmptyLat), kEmptyCellColour,
             "empty");
  // A corner of the map's box lies south of 45 N: page, not cell.
  expect_rgb(png.at(static_cast<int>(layout.map.x) + 2, static_cast<int>(layout.map.y) + 2),
             kBackgroundColour, "outside the grid");
  // Title and legend boxes hold drawing: the bar runs from viridis' low to
  // its high end, with swatches for 101 and for empty cells.
  EXPECT_GT(png.count_not_background(layout.title), 200);
  EXPECT_GT(png.count_not_background(layout.legend), 2000);
  EXPECT_GT(png.count_near(layout.legend, kViridisLow, 12), 0);
  EXPECT_GT(png.count_near(layout.legend, kViridisHigh, 12), 0);
  EXPECT_GT(png.count_colour(layout.legend, kSpecialValueColour), 20);
  EXPECT_GT(png.count_colour(layout.legend, kEmptyCellColour), 20);
}

INSTANTIATE_TEST_SUITE_P(Crs, ConcentrationMap,
                         ::testing::Values(crs_case{"EPSG:3413", 1000}, crs_case{"EPSG:3995", 600}));

TEST(CountMap, CountsRunFromTheScalesLowToItsHighEnd) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  const auto r = draw({"--month", "1971-03", "--kind", "num", "run"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("run_num_1971-03.png"), std::string::npos) << r.out;

  png_image png(dir.file("run_num_1971-03.png"));
  ASSERT_TRUE(png.ok());
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(1000, projection);
  // Counts 1 and 12 (the largest) take the ends of plasma, 7 lies between.
  expect_rgb(colour_at(png, layout, kDefaultCrs, kBlocks[0].lon, kBlocks[0].lat), kPlasmaLow, "count 1");
  expect_rgb(colour_at(png, layout, kDefaultCrs, kBlocks[3].lon, kBlocks[3].lat), kPlasmaHigh, "count 12");
  const rgb middle = colour_at(png, layout, kDefaultCrs, kBlocks[1].lon, kBlocks[1].lat);
  EXPECT_FALSE(middle == kPlasmaLow || middle == kPlasmaHigh || middle == kEmptyCellColour);
  expect_rgb(colour_at(png, layout, kDefaultCrs, testing::kEmptyLon, testing::kEmptyLat), kEmptyCellColour,
             "empty");
}

TEST(SourceMap, EachSourceItsColourAndOnlyPresentSourcesInTheLegend) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  const auto r = draw({"--month", "1971-03", "--kind", "src", "-o", "src.png", "run"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("src.png"));
  ASSERT_TRUE(png.ok());
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(1000, projection);
  for (const testing::cell_block& b : kBlocks) {
    const rgb colour = source_colour(b.source);
    expect_rgb(colour_at(png, layout, kDefaultCrs, b.lon, b.lat), colour,
               "source " + std::to_string(b.source));
    EXPECT_GT(png.count_colour(layout.legend, colour), 20) << "legend swatch of " << b.source;
  }
  // The four sources' colours differ, and NAVO (80), absent, has no swatch.
  for (size_t a = 0; a < kBlocks.size(); ++a) {
    for (size_t b = a + 1; b < kBlocks.size(); ++b) {
      EXPECT_FALSE(source_colour(kBlocks[a].source) == source_colour(kBlocks[b].source));
    }
  }
  EXPECT_EQ(png.count_colour(layout.legend, source_colour(80)), 0);
}

// The same month from the NetCDF file: fill values are empty cells.
TEST(NetcdfMap, TheFileDrawsLikeTheByteGrids) {
  scratch_dir dir;
  testing::write_netcdf(dir.file("run.nc"));
  const auto r = draw({"--month", "1971-03", "run.nc"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("run_mea_1971-03.png"));
  ASSERT_TRUE(png.ok());
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(1000, projection);
  expect_rgb(colour_at(png, layout, kDefaultCrs, kBlocks[1].lon, kBlocks[1].lat), kViridisHigh, "100 %");
  expect_rgb(colour_at(png, layout, kDefaultCrs, kBlocks[3].lon, kBlocks[3].lat), kViridisMid, "50 %");
  expect_rgb(colour_at(png, layout, kDefaultCrs, testing::kEmptyLon, testing::kEmptyLat), kEmptyCellColour,
             "empty");
}

// February is empty everywhere: the whole grid grey, and the first month
// is the default.
TEST(ConcentrationMap, AnEmptyMonthIsGreyAndTheFirstMonthIsTheDefault) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  const auto r = draw({"run_mea.dat"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  png_image png(dir.file("run_mea_1971-02.png"));
  ASSERT_TRUE(png.ok());
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(1000, projection);
  for (const testing::cell_block& b : kBlocks) {
    expect_rgb(colour_at(png, layout, kDefaultCrs, b.lon, b.lat), kEmptyCellColour, "empty block");
  }
}

}  // namespace
}  // namespace icecomp::map
