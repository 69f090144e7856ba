// Raster values at and past the top of the scale, through the real
// icecomp-import: a float32 scale that puts full ice a hair past 100 %,
// 0..250 byte steps without a scale, and values past 100 % that are not
// flags, which are counted rather than dropped in silence.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// The window the charts below are imported into: their pixels are the
// cells 41, 42, ... of rows 77..80 (from 10 E, 70..71 N).
constexpr int kWindowColumns = 8;
const std::string kWindow = "40,76,8,4";

struct row_chart {
  std::string driver;          // GTiff or netCDF
  std::string type;            // the band's data type
  std::vector<double> values;  // one per column, the same in each of the four rows
  std::optional<double> nodata, scale;
  std::map<std::string, std::string> metadata;
};

void write_row_chart(const std::string& path, const row_chart& chart) {
  raster_spec spec;
  spec.driver = chart.driver;
  spec.srs_wkt = wgs84_wkt();
  spec.transform = {10, 0.25, 0, 71, 0, -0.25};
  spec.width = static_cast<int>(chart.values.size());
  spec.height = 4;
  spec.type = chart.type;
  for (int r = 0; r < spec.height; ++r)
    spec.values.insert(spec.values.end(), chart.values.begin(), chart.values.end());
  spec.nodata = chart.nodata;
  spec.scale = chart.scale;
  spec.metadata = chart.metadata;
  write_raster(path, spec);
}

// The cells of row 77 (columns 41 on) of the one record of `grd`, as many
// as `count`; the rows below must hold the same.
std::vector<int> row_cells(const std::string& grd, size_t count) {
  std::vector<int> out;
  for (int k = 0; k < int(count); ++k) {
    const int v = record_cell(grd, 40, 76, kWindowColumns, 41 + k, 77);
    for (int row = 78; row <= 80; ++row)
      EXPECT_EQ(record_cell(grd, 40, 76, kWindowColumns, 41 + k, row), v) << "column " << 41 + k;
    out.push_back(v);
  }
  return out;
}

// 0.004 as a float32 scale_factor holds, read as a double, 0.0040000002:
// 250 of it is 100.0000047 %.
const double kFloatScale = double(0.004f);

TEST(RasterValues, FullIceOfAFloatScaleIsAHundred) {
  const struct {
    const char* what;
    row_chart chart;
    std::vector<int> cells;
  } cases[] = {
      {"NetCDF fractions by a float32 scale_factor, units 1",
       {"netCDF", "Byte", {0, 125, 250, 255}, 255, kFloatScale, {{"units", "1"}}},
       {0, 50, 100, -1}},
      {"NetCDF 0..250 by a float32 scale_factor, valid_range 0 250",
       {"netCDF", "Byte", {250, 0, 125}, std::nullopt, kFloatScale, {{"valid_range", "0 250"}}},
       {100, 0, 50}},
      {"GeoTIFF fractions by a float32 scale, no units",
       {"GTiff", "Byte", {250, 125, 0}, std::nullopt, kFloatScale, {}},
       {100, 50, 0}},
      {"GeoTIFF float32 fractions a hair past 1 and below 0",
       {"GTiff", "Float32", {double(1.0000001f), double(-1e-7f), 0.5}, std::nullopt, std::nullopt, {}},
       {100, 0, 50}},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    const std::string name = std::string("conc_20100301.") + (c.chart.driver == "netCDF" ? "nc" : "tif");
    write_row_chart(dir.file(name), c.chart);
    const run_result r =
        run_import({"--out", "c.grd", "--code", "30", "--window", kWindow, name}, dir.path().string());
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(row_cells(read_file(dir.file("c.grd")), c.cells.size()), c.cells) << c.what;
  }
}

TEST(RasterValues, UnscaledByteStepsAreRefusedAndImportWithTheirScale) {
  scratch_dir dir;
  // 0..250 steps of 0.4 % and the 25 km products' land flag 254, with no
  // metadata at all.
  write_row_chart(dir.file("steps_20100301.tif"),
                  {"GTiff", "Byte", {0, 125, 250, 254, 100}, std::nullopt, std::nullopt, {}});
  const auto before = folder_copy(dir);
  run_result r = run_import({"--out", "s.grd", "--code", "30", "--window", kWindow, "steps_20100301.tif"},
                            dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "steps_20100301.tif\nhas byte values above 100 (up to 250) and no scale, units or valid range: give "
      "--scale 0.4 if they are 0..250 steps of 0.4 % (the 25 km products' byte convention), or --scale 1 "
      "if they are percent\n");
  EXPECT_EQ(changes(before, folder_copy(dir)), "");

  r = run_import(
      {"--out", "s.grd", "--code", "30", "--window", kWindow, "--scale", "0.4", "steps_20100301.tif"},
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // 254 is a flag of the convention
  EXPECT_EQ(row_cells(read_file(dir.file("s.grd")), 5), (std::vector<int>{0, 50, 100, -1, 40}));
}

// Values past 100 % that neither the band's nodata, its flag_values nor the
// 25 km products' byte codes 251..255 declare.
TEST(RasterValues, ValuesPastAHundredThatAreNotFlagsAreCounted) {
  const std::string chart = "past_20100301.tif";
  const struct {
    const char* what;
    row_chart chart;
    std::string warning;  // after "icecomp-import: warning: past_20100301.tif: "
    std::vector<int> cells;
  } cases[] = {
      {"percent: three columns of 4 pixels of 120 and 130",
       {"GTiff", "Int16", {50, 120, 130, 120, 300, 999, 100}, 999, std::nullopt, {{"flag_values", "300"}}},
       "12 pixels with values past 100 % that are not flags (raw 120 to 130)",
       {50, -1, -1, -1, -1, -1, 100}},
      {"fractions: one column of 4 pixels of 1.5",
       {"GTiff", "Float32", {0.25, 1.5}, std::nullopt, std::nullopt, {{"units", "1"}}},
       "4 pixels with values past 100 % that are not flags (raw 1.5)",
       {25, -1}},
      {"a byte band of percent with the codes 251..255",
       {"GTiff", "Byte", {60, 251, 253, 255}, std::nullopt, std::nullopt, {}},
       "",
       {60, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_row_chart(dir.file(chart), c.chart);
    const auto before = folder_copy(dir);
    run_result r = run_import({"--out", "p.grd", "--code", "30", "--window", kWindow, "--strict", chart},
                              dir.path().string());
    if (c.warning.empty()) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    } else {
      EXPECT_EQ(r.status, 2) << c.what;
      EXPECT_EQ(r.err,
                chart + "\n" + c.warning +
                    "; declare them as the band's nodata or flag_values, give --scale, or drop --strict\n")
          << c.what;
      EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.what;
    }

    r = run_import({"--out", "p.grd", "--code", "30", "--window", kWindow, chart}, dir.path().string());
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.warning.empty() ? ""
                                       : "icecomp-import: warning: " + chart + ": " + c.warning +
                                             "; left without observation\n")
        << c.what;
    EXPECT_EQ(row_cells(read_file(dir.file("p.grd")), c.cells.size()), c.cells) << c.what;
  }
}

}  // namespace
}  // namespace icecomp::testing
