// Runs of the real icecomp-import on the attribute schemas of the charts as
// the services issue them: SIGRID-3 with ICEACT for CT, and the older
// Canadian charts' egg code and legend.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// A box of 1 x 1 degree on cell edges, 70..71 N, box k at 10 + 2k E: the
// cells of columns 41 + 8k .. 44 + 8k, rows 77..80.
std::string box(const std::string& srs, size_t k) {
  const double west = 10.0 + 2.0 * double(k);
  return box_polygon(srs, west, 70, west + 1, 71);
}

// Every cell of the boxes' rows in a record of window (40, 76, ncol, 4):
// a box's value over its four columns, no observation between them.
void expect_boxes(const std::string& grd, int ncol, const std::vector<int>& values) {
  for (int column = 41; column <= 40 + ncol; ++column) {
    for (int row = 77; row <= 80; ++row) {
      const size_t k = size_t(column - 41) / 8;
      const int expected = (column - 41) % 8 < 4 && k < values.size() ? values[k] : -1;
      EXPECT_EQ(record_cell(grd, 40, 76, ncol, column, row), expected)
          << "column " << column << " row " << row;
    }
  }
}

// An Arc/Info export (E00) of a polygon coverage in longitude and latitude
// on WGS 84, written by hand as GDAL has no writer for it: one closed arc
// per box, the universe polygon first, and the polygon attribute table
// (CHART.PAT) with the older Canadian A_LEGEND and E_CT, one record per
// polygon in order (the universe's first).
struct e00_box {
  double west, south, east, north;
  const char* legend;
  const char* e_ct;
};

std::string e00_coverage(const std::vector<e00_box>& boxes) {
  auto line = [](const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return std::string(text) + "\n";
  };
  const std::string end_of_section = line("%10d%10d%10d%10d%10d%10d%10d", -1, 0, 0, 0, 0, 0, 0);
  std::string e00 = "EXP  0 /chart.e00\nARC  2\n";
  const int n = static_cast<int>(boxes.size());
  for (int k = 1; k <= n; ++k) {
    const e00_box& b = boxes[size_t(k - 1)];
    // Arc k: from node k around box k back to it, polygon k + 1 on its left.
    e00 += line("%10d%10d%10d%10d%10d%10d%10d", k, k, k, k, k + 1, 1, 5);
    e00 += line("%14.7E%14.7E%14.7E%14.7E", b.west, b.south, b.east, b.south);
    e00 += line("%14.7E%14.7E%14.7E%14.7E", b.east, b.north, b.west, b.north);
    e00 += line("%14.7E%14.7E", b.west, b.south);
  }
  e00 += end_of_section + "PAL  2\n";
  // The universe: every arc, reversed; then each box's polygon.
  e00 += line("%10d%14.7E%14.7E%14.7E%14.7E", n, 0.0, 0.0, 0.0, 0.0);
  // Two arcs a line.
  for (int k = 1; k <= n; k += 2) {
    e00 += k < n ? line("%10d%10d%10d%10d%10d%10d", -k, k, k + 1, -(k + 1), k + 1, k + 2)
                 : line("%10d%10d%10d", -k, k, k + 1);
  }
  for (int k = 1; k <= n; ++k) {
    const e00_box& b = boxes[size_t(k - 1)];
    e00 += line("%10d%14.7E%14.7E%14.7E%14.7E", 1, b.west, b.south, b.east, b.north);
    e00 += line("%10d%10d%10d", k, k, 1);
  }
  e00 += end_of_section;
  e00 +=
      "PRJ  2\nProjection    GEOGRAPHIC\nUnits         DD\nDatum         WGS84\nSpheroid      WGS84\n"
      "Parameters\nEOP\nIFO  2\n";
  e00 += line("%-32s%2s%4d%4d%4d%10d", "CHART.PAT", "XX", 2, 2, 20, n + 1);
  // Name, size, offset, width and type 20 (characters), index.
  e00 += line("%-16s%3d-1%4d4-1%4d-1 20-1  -1  -1-1%16s%4d", "A_LEGEND", 16, 1, 16, "", 1);
  e00 += line("%-16s%3d-1%4d4-1%4d-1 20-1  -1  -1-1%16s%4d", "E_CT", 4, 17, 4, "", 2);
  e00 += line("%-16s%-4s", "Land", "");
  for (const e00_box& b : boxes) e00 += line("%-16s%-4s", b.legend, b.e_ct);
  return e00 + "EOI\nEOS\n";
}

TEST(ChartSchemas, E00CoverageOfTheOlderCanadianCharts) {
  scratch_dir dir;
  write_file(dir.file("cis_AE_19981201.e00"),
             e00_coverage({{10, 70, 11, 71, "Remote egg", "9+"}, {12, 70, 13, 71, "Fast ice", ""}}));
  const run_result r =
      run_import({"--out", "e.grd", "--code", "53", "cis_AE_19981201.e00"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "e.grd: 1 chart imported, 1998-12-01 to 1998-12-01, window 40,76,12,4, code 53\n");
  const std::string grd = read_file(dir.file("e.grd"));
  ASSERT_EQ(grd.size(), 12u + 14u * 4u);
  for (int column = 41; column <= 52; ++column) {
    for (int row = 77; row <= 80; ++row) {
      const int expected = column <= 44 ? 95 : column >= 49 ? 100 : -1;
      EXPECT_EQ(record_cell(grd, 40, 76, 12, column, row), expected) << "column " << column << " row " << row;
    }
  }
}

TEST(ChartSchemas, SigridTotalConcentrationAsIceact) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  struct {
    const char* type;
    const char* iceact;
    int value;
  } const boxes[] = {{"I", "92", 100}, {"I", "46", 50}, {"W", "", 0}, {"L", "", -1}, {"I", "99", 101}};
  polygon_layer_spec spec;
  spec.srs_wkt = polar;
  spec.field_names = {"POLY_TYPE", "ICEACT"};
  std::vector<int> values;
  for (size_t k = 0; k < std::size(boxes); ++k) {
    spec.features.push_back({box(polar, k), {{"POLY_TYPE", boxes[k].type}, {"ICEACT", boxes[k].iceact}}});
    values.push_back(boxes[k].value);
  }
  write_polygon_layer(dir.file("nic_autoc2012268n_pl_a.shp"), spec);

  const run_result r =
      run_import({"--out", "nic.grd", "--code", "51", "nic_autoc2012268n_pl_a.shp"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "nic.grd: 1 chart imported, 2012-09-24 to 2012-09-24, window 40,76,36,4, code 51\n");
  const std::string grd = read_file(dir.file("nic.grd"));
  ASSERT_EQ(grd.size(), 12u + 38u * 4u);
  expect_boxes(grd, 36, values);

  // Neither CT nor ICEACT: the chart is refused naming both.
  spec.field_names = {"POLY_TYPE"};
  for (fixture_feature& f : spec.features) f.fields.erase("ICEACT");
  write_polygon_layer(dir.file("bare_20120924.shp"), spec);
  const run_result bare =
      run_import({"--out", "b.grd", "--code", "51", "bare_20120924.shp"}, dir.path().string());
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.err.substr(0, bare.err.find('\n')), "bare_20120924.shp");
  EXPECT_NE(bare.err.find("has no attribute CT (nor ICEACT)"), std::string::npos) << bare.err;
}

TEST(ChartSchemas, OlderCanadianEggCodeAndLegend) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  struct {
    const char* legend;
    const char* e_ct;
    const char* n_ct;
    int value;
  } const boxes[] = {
      {"Land", "", "", -1},          {"Fast ice", "", "", 100},     {"Ice free", "", "", 0},
      {"Open water", "", "", 0},     {"Bergy water", "", "", 0},    {"Still Undefined", "", "", -1},
      {"Remote egg", "9+", "", 95},  {"Remote egg", "10", "", 100}, {"Remote egg", "<1", "", 0},
      {"Remote egg", "4-6", "", 50}, {"Remote egg", "X", "", 101},  {"Remote egg", "", "9.7", 95},
      {"Remote egg", "3", "", 30},   {"Remote egg", "7?", "", -1},  {"Remote egg", "", "", -1},
  };
  polygon_layer_spec spec;
  spec.srs_wkt = polar;
  spec.field_names = {"A_LEGEND", "E_CT", "N_CT"};
  std::vector<int> values;
  for (size_t k = 0; k < std::size(boxes); ++k) {
    spec.features.push_back(
        {box(polar, k), {{"A_LEGEND", boxes[k].legend}, {"E_CT", boxes[k].e_ct}, {"N_CT", boxes[k].n_ct}}});
    values.push_back(boxes[k].value);
  }
  write_polygon_layer(dir.file("cis_SGRDRHB_19981201T1800Z_pl_a.shp"), spec);

  const run_result r = run_import({"--out", "cis.grd", "--code", "52", "cis_SGRDRHB_19981201T1800Z_pl_a.shp"},
                                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "icecomp-import: warning: cis_SGRDRHB_19981201T1800Z_pl_a.shp: 2 polygons with values the code table "
      "does not know: A_LEGEND 'Remote egg' without E_CT (1), E_CT '7?' (1); left without observation\n");
  // From the fast ice (k = 1) to the last box with a concentration (k = 12).
  EXPECT_EQ(r.out, "cis.grd: 1 chart imported, 1998-12-01 to 1998-12-01, window 48,76,92,4, code 52\n");
  const std::string grd = read_file(dir.file("cis.grd"));
  ASSERT_EQ(grd.size(), 12u + 94u * 4u);
  EXPECT_EQ(grd.substr(0, 12), "01.12.1998\r\n");
  for (int column = 49; column <= 140; ++column) {
    for (int row = 77; row <= 80; ++row) {
      const size_t k = size_t(column - 41) / 8;
      const int expected = (column - 41) % 8 < 4 ? values[k] : -1;
      EXPECT_EQ(record_cell(grd, 48, 76, 92, column, row), expected) << "column " << column << " row " << row;
    }
  }

  // A table of one's own replaces the egg codes.
  write_file(dir.file("eggs.txt"), "7? 70\n9+ 90\n");
  const run_result own = run_import({"--out", "own.grd", "--code", "52", "--window", "40,76,120,4", "--codes",
                                     "eggs.txt", "cis_SGRDRHB_19981201T1800Z_pl_a.shp"},
                                    dir.path().string());
  ASSERT_EQ(own.status, 0) << own.err;
  const std::string own_grd = read_file(dir.file("own.grd"));
  EXPECT_EQ(record_cell(own_grd, 40, 76, 120, 41 + 8 * 13, 77), 70);
  EXPECT_EQ(record_cell(own_grd, 40, 76, 120, 41 + 8 * 6, 77), 90);
  EXPECT_EQ(record_cell(own_grd, 40, 76, 120, 41 + 8 * 1, 77), 100);  // the legend still decides
  EXPECT_EQ(record_cell(own_grd, 40, 76, 120, 41 + 8 * 12, 77), -1);  // "3" is not in the table
}

}  // namespace
}  // namespace icecomp::testing
