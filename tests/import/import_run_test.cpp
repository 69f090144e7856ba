// Runs of the real icecomp-import on charts built with GDAL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

TEST(ImportRun, SigridChartCellsAndCodes) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  // Boxes of 1 x 1 degree on cell edges, 70..71 N, box k at 10 + 2k E:
  // columns 41 + 8k .. 44 + 8k, rows 77..80.
  struct {
    const char* type;
    const char* ct;
    int value;
  } const boxes[] = {
      {"I", "92", 100}, {"I", "91", 95}, {"I", "13", 20}, {"I", "81", 90}, {"I", "01", 0},  {"I", "99", 101},
      {"W", "", 0},     {"L", "", -1},   {"N", "", -1},   {"S", "", -1},   {"I", "7x", -1},
  };
  std::vector<fixture_feature> polygons;
  for (size_t k = 0; k < std::size(boxes); ++k) {
    const double west = 10.0 + 2.0 * double(k);
    polygons.push_back(
        sigrid_polygon(boxes[k].type, boxes[k].ct, box_polygon(polar, west, 70, west + 1, 71)));
  }
  write_sigrid_chart(dir.file("cis_SGRDREA_20120924_pl_a.shp"), polar, polygons);

  const run_result r =
      run_import({"--out", "cis.grd", "--code", "50", "cis_SGRDREA_20120924_pl_a.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The warning begins with the importer's own name.
  EXPECT_EQ(r.err,
            "icecomp-import: warning: cis_SGRDREA_20120924_pl_a.shp: 1 polygon with values the code table "
            "does not know: CT '7x' (1); left without observation\n");
  // The window runs from the first to the last observed box (k = 6).
  EXPECT_EQ(r.out, "cis.grd: 1 chart imported, 2012-09-24 to 2012-09-24, window 40,76,52,4, code 50\n");
  const std::string grd = read_file(dir.file("cis.grd"));
  ASSERT_EQ(grd.size(), 12u + 54u * 4u);
  EXPECT_EQ(grd.substr(0, 12), "24.09.2012\r\n");
  for (int column = 41; column <= 92; ++column) {
    for (int row = 77; row <= 80; ++row) {
      const int k = (column - 41) / 8;
      const int expected = (column - 41) % 8 < 4 ? boxes[k].value : -1;
      EXPECT_EQ(record_cell(grd, 40, 76, 52, column, row), expected) << "column " << column << " row " << row;
    }
  }
}

// Where polygons overlap the first in the layer wins, also when it observes
// nothing: land (or a code the table does not know) charted before the ice
// leaves its cells without observation instead of letting the ice through.
TEST(ImportRun, OverlappingPolygonsTakeTheFirstLandIncluded) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  // One ice box 10..16 E, 70..71 N (columns 41..64, rows 77..80) under,
  // in the layer's order before it, land at 10..12 E, an unknown code at
  // 12..14 E; after it, water at 14..16 E, which the ice covers.
  const std::vector<fixture_feature> polygons = {
      sigrid_polygon("L", "", box_polygon(polar, 10, 70, 12, 71)),
      sigrid_polygon("I", "7x", box_polygon(polar, 12, 70, 14, 71)),
      sigrid_polygon("I", "92", box_polygon(polar, 10, 70, 16, 71)),
      sigrid_polygon("W", "", box_polygon(polar, 14, 70, 16, 71)),
  };
  write_sigrid_chart(dir.file("cis_SGRDREA_20120924_pl_a.shp"), polar, polygons);
  const run_result r = run_import({"--out", "cis.grd", "--code", "50", "--window", "40,76,24,4",
                                   "cis_SGRDREA_20120924_pl_a.shp"},
                                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(dir.file("cis.grd"));
  for (int column = 41; column <= 64; ++column) {
    const int expected = column <= 56 ? -1 : 100;
    for (int row = 77; row <= 80; ++row)
      EXPECT_EQ(record_cell(grd, 40, 76, 24, column, row), expected) << "column " << column << " row " << row;
  }
}

TEST(ImportRun, PolarGridRasterFlagsStayEmpty) {
  scratch_dir dir;
  // The 25 km grid: 60 % east of the pole's column; west of it bands of the
  // flags 251..255 (pole hole, lake, coast, land, missing).
  raster_spec spec;
  spec.srs_wkt = polar_stereo_wkt();
  spec.transform = kPolarGridTransform;
  spec.width = kPolarGridColumns;
  spec.height = kPolarGridRows;
  for (int row = 0; row < spec.height; ++row)
    for (int col = 0; col < spec.width; ++col) spec.values.push_back(col >= 152 ? 60 : 251 + (row / 10) % 5);
  write_raster(dir.file("nt_20120924_f17_n.tif"), spec);
  // The same in 0..250 steps of 0.4 % with flag_values: 150 is 60 %.
  for (double& v : spec.values)
    if (v == 60) v = 150;
  spec.metadata = {{"flag_values", "251 252 253 254 255"}, {"valid_range", "0 250"}};
  write_raster(dir.file("steps_20120925.tif"), spec);

  const run_result r = run_import({"--out", "nt.grd", "--code", "60", "--window", "0,0,1440,180",
                                   "steps_20120925.tif", "nt_20120924_f17_n.tif"},
                                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(dir.file("nt.grd"));
  const size_t record = 12 + 1442 * 180;
  ASSERT_EQ(grd.size(), 2 * record);
  // In date order, whatever the order given.
  EXPECT_EQ(grd.substr(0, 10), "24.09.2012");
  EXPECT_EQ(grd.substr(record, 10), "25.09.2012");
  for (size_t k = 0; k < 2; ++k) {
    int sixty = 0, empty = 0, other = 0;
    for (int row = 1; row <= 180; ++row) {
      for (int column = 1; column <= 1440; ++column) {
        const int v = record_cell(std::string_view(grd).substr(k * record, record), 0, 0, 1440, column, row);
        (v == 60 ? sixty : v == -1 ? empty : other)++;
      }
    }
    EXPECT_EQ(other, 0) << "record " << k;
    EXPECT_GT(sixty, 10000);
    EXPECT_GT(empty, 10000);
  }
}

TEST(ImportRun, NetcdfRasterWithScaleFactor) {
  scratch_dir dir;
  raster_spec spec;
  spec.driver = "netCDF";
  spec.srs_wkt = polar_stereo_wkt();
  spec.transform = kPolarGridTransform;
  spec.width = kPolarGridColumns;
  spec.height = kPolarGridRows;
  spec.type = "Int16";
  // Fractions packed as hundredths: 75 is 0.75, 75 %.
  spec.values.assign(size_t(spec.width) * size_t(spec.height), 75);
  spec.scale = 0.01;
  spec.metadata = {{"units", "1"}};
  write_raster(dir.file("conc_2012268.nc"), spec);

  const run_result r = run_import({"--out", "c.grd", "--code", "30", "conc_2012268.nc"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(dir.file("c.grd"));
  EXPECT_EQ(grd.substr(0, 10), "24.09.2012");
  // The polar grid reaches every column near the pole; there and at 65 N the
  // cells are 75.
  EXPECT_NE(r.out.find("window 0,0,1440,"), std::string::npos) << r.out;
  EXPECT_EQ(record_cell(grd, 0, 0, 1440, 1, 1), 75);
  EXPECT_EQ(record_cell(grd, 0, 0, 1440, 700, 100), 75);
}

TEST(ImportRun, WindowWrapsPastZeroEast) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  // 1 W .. 1 E in the -180..180 convention, and the same in 0..360 a row
  // further south: columns 1437..1440 and 1..4.
  write_sigrid_chart(dir.file("c_20100301.shp"), wgs84,
                     {sigrid_polygon("I", "50", box_polygon(wgs84, -1, 60, 1, 60.25)),
                      sigrid_polygon("I", "60", box_polygon(wgs84, 359, 59.75, 361, 60))});
  const run_result r = run_import({"--out", "w.grd", "--code", "40", "c_20100301.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("window 1436,119,8,2"), std::string::npos) << r.out;
  const std::string grd = read_file(dir.file("w.grd"));
  for (int column : {1437, 1440, 1, 4}) {
    EXPECT_EQ(record_cell(grd, 1436, 119, 8, column, 120), 50) << column;
    EXPECT_EQ(record_cell(grd, 1436, 119, 8, column, 121), 60) << column;
  }
}

TEST(ImportRun, GeoPackageLayerAndOwnCodeTable) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  // Two layers; the second carries egg-code strings in a field of its own.
  polygon_layer_spec first;
  first.driver = "GPKG";
  first.srs_wkt = wgs84;
  first.field_names = {"POLY_TYPE", "CT"};
  first.features = {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))};
  first.layer_name = "other";
  write_polygon_layer(dir.file("eggs_20100301.gpkg"), first);
  polygon_layer_spec second = first;
  second.layer_name = "ice";
  second.field_names = {"EGG"};
  second.features = {{box_polygon(wgs84, 10, 70, 10.5, 71), {{"EGG", "9+"}}},
                     {box_polygon(wgs84, 10.5, 70, 11, 71), {{"EGG", "1."}}},
                     {box_polygon(wgs84, 11, 70, 11.5, 71), {{"EGG", "??"}}}};
  second.add_to_existing = true;
  write_polygon_layer(dir.file("eggs_20100301.gpkg"), second);
  write_file(dir.file("eggs.txt"), "9+ 95\n1. 10\n");

  const run_result r = run_import({"--out", "e.grd", "--code", "50", "--layer", "ice", "--field", "EGG",
                                   "--codes", "eggs.txt", "eggs_20100301.gpkg"},
                                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("EGG '?\?' (1)"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("window 40,76,4,4"), std::string::npos) << r.out;
  const std::string grd = read_file(dir.file("e.grd"));
  EXPECT_EQ(record_cell(grd, 40, 76, 4, 41, 77), 95);
  EXPECT_EQ(record_cell(grd, 40, 76, 4, 43, 80), 10);

  const run_result missing = run_import(
      {"--out", "e.grd", "--code", "50", "--layer", "pack", "eggs_20100301.gpkg"}, dir.path().string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')), "eggs_20100301.gpkg");
  EXPECT_NE(missing.err.find("no layer 'pack'"), std::string::npos) << missing.err;
}

TEST(ImportRun, ProgressLinePerChartOnATerminal) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  for (const char* name : {"b_20100308.shp", "a_20100301.shp"})
    write_sigrid_chart(dir.file(name), wgs84,
                       {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
  // Standard output on a terminal: the child writes to a pseudo-terminal.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  const run_result r =
      run_program(ICECOMP_IMPORT_EXE, {"--out", "p.grd", "--code", "50", "b_20100308.shp", "a_20100301.shp"},
                  dir.path().string(), [&] {
                    const int fd = open(side.c_str(), O_RDWR);
                    if (fd >= 0) dup2(fd, 1);
                  });
  ASSERT_EQ(r.status, 0) << r.err;
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string shown;
  char block[4096];
  for (ssize_t n; (n = read(terminal, block, sizeof block)) > 0;) shown.append(block, size_t(n));
  close(terminal);
  // One line per chart as read, each overwritten by the next (the
  // terminal turns the line end into CR LF).
  EXPECT_EQ(shown.substr(0, shown.find("p.grd:")), "b_20100308.shp 2010-03-08" + std::string(25, '\b') +
                                                       "a_20100301.shp 2010-03-01" + std::string(25, '\b') +
                                                       "\r\n")
      << shown;
}

// Appending a chart dated before the file's last record puts it in its
// place: the records come out in date order, and of one date the record
// already in the file first.
TEST(ImportRun, AppendSortsTheNewRecordsAmongTheKeptOnes) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  const auto chart = [&](const std::string& name, const char* ct) {
    write_sigrid_chart(dir.file(name), wgs84, {sigrid_polygon("I", ct, box_polygon(wgs84, 10, 70, 11, 71))});
  };
  chart("kept_20100308.shp", "92");
  chart("early_20100301.shp", "50");
  chart("same_20100308.shp", "30");
  chart("late_20100315.shp", "10");
  run_result r = run_import({"--out", "a.grd", "--code", "50", "kept_20100308.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_import({"--out", "a.grd", "--code", "50", "--append", "--window", "40,76,4,4", "late_20100315.shp",
                  "same_20100308.shp", "early_20100301.shp"},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("after 1 record(s) kept, 2010-03-01 to 2010-03-15"), std::string::npos) << r.out;
  const std::string grd = read_file(dir.file("a.grd"));
  const size_t record = 12 + 6 * 4;
  ASSERT_EQ(grd.size(), 4 * record);
  const struct {
    const char* date;
    int value;
  } expected[] = {{"01.03.2010", 50}, {"08.03.2010", 100}, {"08.03.2010", 30}, {"15.03.2010", 10}};
  for (size_t k = 0; k < std::size(expected); ++k) {
    const std::string_view at = std::string_view(grd).substr(k * record, record);
    EXPECT_EQ(at.substr(0, 10), expected[k].date) << "record " << k;
    EXPECT_EQ(record_cell(at, 40, 76, 4, 41, 77), expected[k].value) << "record " << k;
  }
}

// Polygon edges on a cell's middle meridian and on its edges, between the
// parts' centres: each half is exactly half the cell. Ice of unknown
// concentration over one half and water over the other tie, and the known
// value is kept; two known halves weigh the same in the mean; the cell past
// an edge on a cell boundary takes nothing.
TEST(ImportRun, HalfCellTiesOfPolygonEdgesOnPartAndCellBoundaries) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  // Cells 41 and 42 of row 77: 10.0..10.25 E and 10.25..10.5 E, 70.75..71 N.
  write_sigrid_chart(dir.file("h_20100301.shp"), wgs84,
                     {sigrid_polygon("I", "99", box_polygon(wgs84, 10.0, 70.75, 10.125, 71)),
                      sigrid_polygon("W", "", box_polygon(wgs84, 10.125, 70.75, 10.25, 71)),
                      sigrid_polygon("I", "10", box_polygon(wgs84, 10.25, 70.75, 10.375, 71)),
                      sigrid_polygon("I", "20", box_polygon(wgs84, 10.375, 70.75, 10.5, 71))});
  const run_result r = run_import({"--out", "h.grd", "--code", "50", "h_20100301.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("window 40,76,2,1"), std::string::npos) << r.out;
  const std::string grd = read_file(dir.file("h.grd"));
  ASSERT_EQ(grd.size(), 12u + 4u);
  EXPECT_EQ(record_cell(grd, 40, 76, 2, 41, 77), 0);   // unknown ties water: water
  EXPECT_EQ(record_cell(grd, 40, 76, 2, 42, 77), 15);  // 10 % and 20 %
  const run_result wide = run_import(
      {"--out", "w.grd", "--code", "50", "--window", "39,75,4,3", "h_20100301.shp"}, dir.path().string());
  ASSERT_EQ(wide.status, 0) << wide.err;
  const std::string around = read_file(dir.file("w.grd"));
  for (const auto& [column, row] :
       {std::pair{40, 77}, std::pair{43, 77}, std::pair{41, 76}, std::pair{42, 78}})
    EXPECT_EQ(record_cell(around, 39, 75, 4, column, row), -1) << column << "," << row;
  EXPECT_EQ(record_cell(around, 39, 75, 4, 41, 77), 0);
}

}  // namespace
}  // namespace icecomp::testing
