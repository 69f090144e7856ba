/*
 * Runs the path from a file on disk to values on grid cells. Most tests write a small fixture into
 * a scratch directory, open it, place the sample points in its reference system, take a class or
 * value at the samples and reduce those to cells. The points have to be built from the system of
 * the same layer or raster that is then sampled. Expected cells are worked out by hand from
 * quarter-degree columns counted eastward from 0 E and rows counted southward from 90 N, both
 * starting at 1. The remaining tests cover opening datasets, the errors raised, and the reductions
 * on hand-made samples.
 */
#include "geodata/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gdal_fixtures/gdal_fixtures.h"
#include "gdal_fixtures/hdf5_fixtures.h"
#include "support/test_support.h"

namespace icecomp::geodata {
namespace {

using testing::fixture_feature;
using testing::polygon_layer_spec;

// GDAL's dataset owns its layers, so `layer` is usable only while `dataset` is held; keeping them
// together ties the two lifetimes.
struct opened_layer {
  dataset_ptr dataset;
  OGRLayer* layer = nullptr;
  OGRSpatialReference srs;
};

opened_layer open_layer(const std::string& path) {
  opened_layer out;
  out.dataset = open_dataset(path, dataset_kind::vector);
  out.layer = out.dataset->GetLayer(0);
  out.srs = layer_srs(*out.layer, path);
  return out;
}

// Classes by the integer in field "CLASS".
int32_t by_class_field(OGRFeature& f) { return f.GetFieldAsInteger("CLASS"); }

// Goes from a file to one class per cell, with -1 where no class wins. `path` is also handed down
// as the name that errors report.
std::vector<int32_t> cell_classes(const std::string& path, majority_rule rule = {}) {
  opened_layer l = open_layer(path);
  worker_pool pool;
  const sample_points points(l.srs, path, pool);
  return majority_classes(sample_polygons(*l.layer, points, by_class_field, path, pool), rule);
}

// Seventeen significant digits let a double survive the trip through text, so an edge meant to lie
// on a cell edge stays there. The ring runs clockwise from the south-west corner and repeats it to
// close.
std::string box(double w, double s, double e, double n) {
  std::ostringstream out;
  out.precision(17);
  out << "POLYGON ((" << w << ' ' << s << ", " << w << ' ' << n << ", " << e << ' ' << n << ", " << e << ' '
      << s << ", " << w << ' ' << s << "))";
  return out.str();
}

fixture_feature classed(std::string wkt, int cls) {
  return {std::move(wkt), {{"CLASS", std::to_string(cls)}}};
}

// A layer with one field, CLASS.
polygon_layer_spec classed_layer(std::string srs_wkt, std::vector<fixture_feature> features) {
  polygon_layer_spec spec;
  spec.srs_wkt = std::move(srs_wkt);
  spec.field_names = {"CLASS"};
  spec.features = std::move(features);
  return spec;
}

// `column` and `row` start at 1; `index()` turns them into the zero-based position in `cells`.
int32_t at(const std::vector<int32_t>& cells, int column, int row) {
  return cells[size_t(grid_cell{column, row}.index())];
}

// Every cell of class `cls`, as (column, row).
std::set<std::pair<int, int>> cells_of(const std::vector<int32_t>& cells, int32_t cls) {
  std::set<std::pair<int, int>> out;
  // Cells are stored row by row: k = 0 is (1, 1) and k = kCols is (1, 2).
  for (int k = 0; k < kCells; ++k)
    if (cells[size_t(k)] == cls) out.insert({k % kCols + 1, k / kCols + 1});
  return out;
}

// Both ends are included, so block(41, 44, 77, 80) is 16 cells.
std::set<std::pair<int, int>> block(int c0, int c1, int r0, int r1) {
  std::set<std::pair<int, int>> out;
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) out.insert({c, r});
  return out;
}

TEST(SamplePolygons, BoxOnCellEdgesGivesExactlyItsCells) {
  testing::scratch_dir dir;
  // 10..11 E, 70..71 N is columns 41..44, rows 77..80; the second box is
  // given in the -180..180 convention, 20..19.5 W.
  const auto spec = classed_layer(testing::wgs84_wkt(),
                                  {classed(box(10, 70, 11, 71), 3), classed(box(-20, 60, -19.5, 60.25), 7)});
  testing::write_polygon_layer(dir.file("boxes.shp"), spec);
  const auto cells = cell_classes(dir.file("boxes.shp"));
  EXPECT_EQ(cells_of(cells, 3), block(41, 44, 77, 80));
  // 20 W is 340 E, and 340 / 0.25 + 1 = 1361; the box is two columns wide. Its top, 60.25 N, lies
  // 119 rows below the pole, which makes it row 120. Comparing whole sets also catches a stray
  // cell elsewhere.
  EXPECT_EQ(cells_of(cells, 7), block(1361, 1362, 120, 120));
}

TEST(SamplePolygons, HoleAndMultipolygon) {
  testing::scratch_dir dir;
  const auto spec = classed_layer(
      testing::wgs84_wkt(),
      {classed(
           "POLYGON ((10 70, 10 71, 11 71, 11 70, 10 70), (10.25 70.25, 10.25 70.5, 10.5 70.5, 10.5 70.25, "
           "10.25 70.25))",
           1),
       classed("MULTIPOLYGON (((20 60, 20 60.25, 20.25 60.25, 20.25 60, 20 60)), ((30 60, 30 60.25, 30.25 "
               "60.25, 30.25 60, 30 60)))",
               2)});
  testing::write_polygon_layer(dir.file("holes.shp"), spec);
  const auto cells = cell_classes(dir.file("holes.shp"));
  auto expected = block(41, 44, 77, 80);
  // The hole spans 10.25..10.5 E and 70.25..70.5 N, which is the single cell at column 42, row 79.
  for (auto c : block(42, 42, 79, 79)) expected.erase(c);
  EXPECT_EQ(cells_of(cells, 1), expected);
  EXPECT_EQ(at(cells, 42, 79), -1);
  EXPECT_EQ(cells_of(cells, 2), (std::set<std::pair<int, int>>{{81, 120}, {121, 120}}));
}

TEST(SamplePolygons, AcrossTheDateLineInEitherConvention) {
  testing::scratch_dir dir;
  const std::string polar = testing::polar_stereo_wkt();
  // The same area in three forms: longitudes running past 180, two parts that meet at the date
  // line, and a ring in projected metres, where the date line is no edge. All must give the same
  // cells.
  struct {
    std::string name, srs, wkt;
  } const cases[] = {
      {"east.shp", testing::wgs84_wkt(), box(179, 70, 181, 71)},
      {"split.shp", testing::wgs84_wkt(),
       "MULTIPOLYGON (((179 70, 179 71, 180 71, 180 70, 179 70)), ((-180 70, -180 71, -179 71, -179 70, -180 "
       "70)))"},
      {"polar.shp", polar, "POLYGON ((" + testing::lon_lat_box_ring(polar, 179, 70, 181, 71, 64) + "))"},
  };
  for (const auto& c : cases) {
    testing::write_polygon_layer(dir.file(c.name), classed_layer(c.srs, {classed(c.wkt, 5)}));
    const auto cells = cell_classes(dir.file(c.name));
    // 179..181 E: columns 717..724 on both sides of 180 (columns 720/721).
    EXPECT_EQ(cells_of(cells, 5), block(717, 724, 77, 80)) << c.name;
  }
}

TEST(SamplePolygons, PolarCapAreaInPolarStereographic) {
  testing::scratch_dir dir;
  const std::string polar = testing::polar_stereo_wkt();
  testing::write_polygon_layer(
      dir.file("cap.shp"),
      classed_layer(polar, {classed("POLYGON ((" + testing::parallel_ring(polar, 80.0, 2880) + "))", 1)}));
  // The steps of `cell_classes` are spelled out here because the area needs the class of each
  // sample, not just the winner of each cell.
  opened_layer l = open_layer(dir.file("cap.shp"));
  worker_pool pool;
  const sample_points points(l.srs, "cap", pool);
  const auto classes = sample_polygons(*l.layer, points, by_class_field, "cap", pool);
  std::vector<uint8_t> inside(kSampleCount);
  for (size_t s = 0; s < kSampleCount; ++s) inside[s] = classes[s] == 1;
  const auto shares = selected_shares(inside);
  double area = 0;
  // Each cell's area, which depends on its row alone, is weighted by the share of it inside the
  // cap; k / kCols + 1 is that row.
  for (int k = 0; k < kCells; ++k) area += shares[size_t(k)] * cell_area_km2(k / kCols + 1);
  const double exact = quadrangle_area_km2(90.0, 80.0, 360.0);
  // The cap's edge lies on a cell edge (80 N), so the samples find it exactly.
  EXPECT_NEAR(area, exact, 0.001 * exact);
  // The cell touching the pole has to be inside too, where all meridians meet in one point of the
  // projected plane.
  EXPECT_EQ(majority_classes(classes)[size_t(grid_cell{1, 1}.index())], 1);
}

TEST(SamplePolygons, FeaturesLeftOutAndOverlaps) {
  testing::scratch_dir dir;
  // The first box covers the whole area but has class -1, so it must not block the features after
  // it. Where 4 and 6 overlap, in columns 41 and 42, the earlier feature wins; 6 keeps columns 43
  // and 44.
  testing::write_polygon_layer(dir.file("overlap.shp"),
                               classed_layer(testing::wgs84_wkt(), {classed(box(10, 70, 11, 71), -1),
                                                                    classed(box(10, 70, 10.5, 71), 4),
                                                                    classed(box(10, 70, 11, 71), 6)}));
  const auto cells = cell_classes(dir.file("overlap.shp"));
  EXPECT_EQ(cells_of(cells, 4), block(41, 42, 77, 80));
  EXPECT_EQ(cells_of(cells, 6), block(43, 44, 77, 80));
}

TEST(SamplePolygons, LayerWithoutPolygonsOrSystemEndsTheRun) {
  testing::scratch_dir dir;
  testing::write_polygon_layer(dir.file("lines.shp"),
                               classed_layer(testing::wgs84_wkt(), {classed("LINESTRING (0 70, 1 71)", 1)}));
  opened_layer l = open_layer(dir.file("lines.shp"));
  worker_pool pool;
  // The points carry a different name from the one given to `sample_polygons`, so the check of
  // `where()` below shows that the error takes its name from the sampling call.
  const sample_points points(l.srs, "lines", pool);
  try {
    sample_polygons(*l.layer, points, by_class_field, dir.file("lines.shp"), pool);
    FAIL() << "no error";
  } catch (const fatal_error& e) {
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), dir.file("lines.shp"));
    EXPECT_NE(e.message().find("no polygons"), std::string::npos);
  }

  testing::write_polygon_layer(dir.file("nosrs.shp"), classed_layer("", {classed(box(0, 70, 1, 71), 1)}));
  // The file itself must open; the exception is expected from asking for the layer's system.
  auto ds = open_dataset(dir.file("nosrs.shp"), dataset_kind::vector);
  EXPECT_THROW(layer_srs(*ds->GetLayer(0), dir.file("nosrs.shp")), fatal_error);
}

// GDAL names an HDF5 variable HDF5:"FILE"://NAME; the "://" of that syntax
// is no URL.
TEST(OpenDataset, AnHdf5VariableOpensByGdalsOwnName) {
  testing::scratch_dir dir;
  testing::write_hdf5_two_variables(dir.file("two.h5"));
  for (const auto& [name, value] : {std::pair{"a", 30}, std::pair{"b", 70}}) {
    const std::string subdataset = "HDF5:\"" + dir.file("two.h5") + "\"://" + name;
    const dataset_ptr ds = open_subdataset(dir.file("two.h5"), subdataset, dataset_kind::raster);
    ASSERT_EQ(ds->GetRasterXSize(), 16) << subdataset;
    double pixel = 0;
    // Reads the single pixel at column 3, row 2. Any pixel would do, since each variable holds one
    // value throughout.
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 3, 2, 1, 1, &pixel, 1, 1, GDT_Float64, 0, 0, nullptr),
              CE_None);
    EXPECT_EQ(pixel, value) << subdataset;
  }
}

TEST(OpenDataset, FailureNamesTheFile) {
  testing::scratch_dir dir;
  testing::write_file(dir.file("junk.shp"), "not a shapefile");
  // One name has no file behind it and the other has a file that is no dataset; both must be
  // reported the same way.
  for (const auto& name : {dir.file("missing.tif"), dir.file("junk.shp")}) {
    try {
      open_dataset(name, dataset_kind::raster);
      FAIL() << name;
    } catch (const fatal_error& e) {
      EXPECT_EQ(e.where(), name);
      EXPECT_NE(e.message().find("cannot be opened"), std::string::npos);
    }
  }
}

// A chart's spatial reference system never makes PROJ fetch a grid from
// the network, whatever the environment allows, unless references are.
TEST(OpenDataset, ProjNetworkIsOffUnlessReferencesAreAllowed) {
  testing::scratch_dir dir;
  testing::raster_spec raster;
  raster.srs_wkt = testing::wgs84_wkt();
  raster.transform = {10, 1, 0, 80, 0, -1};
  raster.width = raster.height = 1;
  raster.values = {50};
  testing::write_raster(dir.file("one.tif"), raster);
  // An open that allows references comes first, so the check below also covers a process in which
  // that has already happened.
  open_dataset(dir.file("one.tif"), dataset_kind::raster, references::allowed);
  OSRSetPROJEnableNetwork(TRUE);  // as PROJ_NETWORK=ON in the environment
  open_dataset(dir.file("one.tif"), dataset_kind::raster);
  EXPECT_EQ(OSRGetPROJEnableNetwork(), 0);
  // The setting is shared by the whole process. A failed EXPECT does not stop the test, so this
  // still switches the network off for the tests that follow.
  OSRSetPROJEnableNetwork(FALSE);
}

TEST(SampleRaster, PolarGridPixelsNodataAndOutside) {
  testing::scratch_dir dir;
  testing::raster_spec spec;
  spec.srs_wkt = testing::polar_stereo_wkt();
  spec.transform = testing::kPolarGridTransform;
  spec.width = testing::kPolarGridColumns;
  spec.height = testing::kPolarGridRows;
  spec.nodata = 200.0;
  spec.values.assign(size_t(spec.width) * size_t(spec.height), 0.0);
  // The pole lies on the corner of four pixels; the one south-east of it
  // (in grid terms) holds 60, its neighbour west of it nodata.
  const int pole_column = 154, pole_row = 234;
  spec.values[size_t(pole_row) * size_t(spec.width) + size_t(pole_column)] = 60;
  spec.values[size_t(pole_row) * size_t(spec.width) + size_t(pole_column - 1)] = 200;
  testing::write_raster(dir.file("polar.tif"), spec);

  auto ds = open_dataset(dir.file("polar.tif"), dataset_kind::raster);
  worker_pool pool;
  const sample_points points(raster_srs(*ds, "polar"), "polar", pool);
  const auto values = sample_raster(*ds->GetRasterBand(1), points, "polar");
  size_t sixty = 0, missing = 0, zero = 0;
  for (size_t s = 0; s < kSampleCount; ++s) {
    if (std::isnan(values[s]))
      ++missing;
    else if (values[s] == 60)
      ++sixty;
    else if (values[s] == 0)
      ++zero;
  }
  EXPECT_GT(sixty, 0u);
  EXPECT_GT(missing, 0u);  // nodata near the pole
  // With no sample left over, nodata has come back as NaN and not as 200, and no blended value
  // between pixels has appeared.
  EXPECT_EQ(sixty + missing + zero, kSampleCount);
  // The grid reaches past 45 N only in its corners' direction; the samples
  // on 45 N at 45 E (the grid's short side) fall outside it.
  const auto means = area_weighted_means(values);
  EXPECT_TRUE(std::isnan(means[size_t(grid_cell{181, 180}.index())].mean));
  EXPECT_EQ(means[size_t(grid_cell{181, 180}.index())].observed_share, 0.0);
}

TEST(SampleRaster, GeographicRasterInZeroTo360) {
  testing::scratch_dir dir;
  // One-degree pixels from 0 E eastward over 360 degrees, 90..45 N; each
  // pixel holds its column number.
  testing::raster_spec spec;
  spec.srs_wkt = testing::wgs84_wkt();
  // Starts at 0 E and steps one degree east and one degree south, so the columns past 180 test
  // that western longitudes are found in this convention.
  spec.transform = {0.0, 1.0, 0.0, 90.0, 0.0, -1.0};
  spec.width = 360;
  spec.height = 45;
  spec.type = "Float32";
  for (int r = 0; r < 45; ++r)
    for (int c = 0; c < 360; ++c) spec.values.push_back(c);
  testing::write_raster(dir.file("geo.tif"), spec);
  auto ds = open_dataset(dir.file("geo.tif"), dataset_kind::raster);
  worker_pool pool;
  const sample_points points(raster_srs(*ds, "geo"), "geo", pool);
  const auto means = area_weighted_means(sample_raster(*ds->GetRasterBand(1), points, "geo"));
  // Column 1281 spans 320..320.25 E, the pixel of 320.
  EXPECT_DOUBLE_EQ(means[size_t(grid_cell{1281, 100}.index())].mean, 320.0);
  EXPECT_DOUBLE_EQ(means[size_t(grid_cell{1281, 100}.index())].observed_share, 1.0);
  // Column 5 spans 1..1.25 E, inside the pixel of 1; a shift by one column would already show.
  EXPECT_DOUBLE_EQ(means[size_t(grid_cell{5, 100}.index())].mean, 1.0);
}

TEST(CellReductions, WeightedMeanShareAndMajority) {
  std::vector<double> values(kSampleCount, std::nan(""));
  std::vector<int32_t> classes(kSampleCount, -1);
  // The southern half of a cell observes 50 (west) and 100 (east), and the
  // same halves hold classes 8 and 9.
  for (const grid_cell cell : {grid_cell{10, 1}, grid_cell{10, 100}}) {
    // Parts 8 to 15 are the two southern rows of four. k % 4 is the place from west to east, so 8,
    // 9, 12 and 13 get 50 and class 8, the others 100 and class 9.
    for (int k = 8; k < 16; ++k) {
      values[first_sample(cell) + size_t(k)] = (k % 4) < 2 ? 50.0 : 100.0;
      classes[first_sample(cell) + size_t(k)] = (k % 4) < 2 ? 8 : 9;
    }
  }
  const auto means = area_weighted_means(values);
  // At the pole the southern half of a cell is three quarters of its area
  // (1 - cos 0.125° against cos 0.125° - cos 0.25°).
  const cell_mean polar = means[size_t(grid_cell{10, 1}.index())];
  // The west and east halves have equal areas in each row, so the mean is midway between 50 and
  // 100 whatever the rows weigh. The unobserved northern half lowers only the share.
  EXPECT_NEAR(polar.mean, 75.0, 1e-12);
  EXPECT_NEAR(polar.observed_share, 0.75, 1e-5);
  const cell_mean mid = means[size_t(grid_cell{10, 100}.index())];
  EXPECT_NEAR(mid.mean, 75.0, 1e-12);
  // Just over half, because the southern parts of a cell lie nearer the equator and are slightly
  // larger.
  EXPECT_GT(mid.observed_share, 0.5);
  EXPECT_LT(mid.observed_share, 0.502);
  EXPECT_TRUE(std::isnan(means[size_t(grid_cell{11, 100}.index())].mean));

  // At row 100 classes 8 and 9 hold about a quarter each: the tie goes to
  // 8; none holds the northern half, so where none competes it wins.
  const int mid_cell = grid_cell{10, 100}.index();
  // The flag lets samples without a class compete, and the number is the share a class must reach.
  // Here none holds nearly half against a quarter each, so it wins once it competes, and a quarter
  // also falls short of 0.3.
  EXPECT_EQ(majority_classes(classes, majority_rule{false, 0.0})[size_t(mid_cell)], 8);
  EXPECT_EQ(majority_classes(classes, majority_rule{true, 0.0})[size_t(mid_cell)], -1);
  EXPECT_EQ(majority_classes(classes, majority_rule{false, 0.3})[size_t(mid_cell)], -1);
  // At the pole each class holds 3/8, more than none's 1/4.
  EXPECT_EQ(majority_classes(classes, majority_rule{true, 0.0})[size_t(grid_cell{10, 1}.index())], 8);
}

}  // namespace
}  // namespace icecomp::geodata
