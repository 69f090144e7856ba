// icecomp-map as a user runs it: the series plot, the usage, and the
// failures, each with status 2 and a message naming the file or option.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>

#include "map/draw_series.h"
#include "map_fixture.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::file_exists;
using icecomp::testing::run_program;
using icecomp::testing::scratch_dir;
using icecomp::testing::write_file;

icecomp::testing::run_result run_map(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(ICECOMP_MAP_EXE, args, cwd);
}

// Two years of a seasonal cycle: extent 6..16, area 4..13 million km2.
std::string series_csv() {
  std::string text = "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,extent_km2_AARI\n";
  for (int year = 1970; year <= 1971; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const double phase = std::cos((month - 3) * 3.14159265 / 6);
      text += std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(11e6 + 5e6 * phase) +
              "," + std::to_string(8.5e6 + 4.5e6 * phase) + ",20000000,100000,1000\n";
    }
  }
  return text;
}

// Months that measured nothing (empty extent and area, as a run writes
// them) leave a gap in both lines; a month alone between gaps is a dot.
TEST(SeriesPlot, EmptyMonthsLeaveGapsAndALoneMonthIsADot) {
  std::string text = "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,observed_fraction\n";
  for (int year = 1970; year <= 1971; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const bool empty = year == 1970 && ((month >= 4 && month <= 8) || month == 9 || month == 11);
      text += std::to_string(year) + "," + std::to_string(month) +
              (empty ? ",,,0.0,0,0.000000\n" : ",12000000.0,9000000.0,20000000.0,100000,0.3\n");
    }
  }
  scratch_dir dir;
  write_file(dir.file("gaps.csv"), text);
  const auto r = run_map({"--series", "gaps.csv", "--width", "800"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  testing::png_image png(dir.file("gaps.png"));
  ASSERT_TRUE(png.ok());
  const series_layout layout = make_series_layout(800);
  // The x of mid-month m of 1970 on the axes, which run over 1970..1972.
  const auto x_of = [&](int month) { return layout.plot_x + (month - 0.5) / 12.0 / 2.0 * layout.plot_width; };
  const auto strip = [&](double from, double to) {
    return pixel_box{from, layout.plot_y + 2, to - from, layout.plot_height - 4};
  };
  // Nothing of either line from just after March to just before October.
  for (const rgb colour : {kExtentColour, kAreaColour}) {
    EXPECT_EQ(png.count_near(strip(x_of(3) + 4, x_of(10) - 4), colour, 24), 0);
    EXPECT_EQ(png.count_near(strip(x_of(10) + 4, x_of(12) - 4), colour, 24), 0);
    // The lone October is a dot, and the lines run again from December.
    EXPECT_GT(png.count_near(strip(x_of(10) - 2, x_of(10) + 2), colour, 24), 0);
    EXPECT_GT(png.count_near(strip(x_of(12) + 4, x_of(24)), colour, 24),
              static_cast<int>(x_of(24) - x_of(12)) / 2);
  }
}

TEST(SeriesPlot, BothLinesAreDrawnAtTheWidthAsked) {
  scratch_dir dir;
  write_file(dir.file("run_series.csv"), series_csv());
  const auto r = run_map({"--series", "run_series.csv", "--width", "800"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("run_series.png"), std::string::npos) << r.out;

  testing::png_image png(dir.file("run_series.png"));
  ASSERT_TRUE(png.ok());
  const series_layout layout = make_series_layout(800);
  EXPECT_EQ(png.width(), 800);
  EXPECT_EQ(png.height(), layout.height);
  const pixel_box plot{layout.plot_x + 2, layout.plot_y + 2, layout.plot_width - 4, layout.plot_height - 4};
  // A line across the axes covers at least their width in pixels (of its
  // colour, give or take the smoothing of its edges).
  EXPECT_GT(png.count_near(plot, kExtentColour, 24), static_cast<int>(layout.plot_width));
  EXPECT_GT(png.count_near(plot, kAreaColour, 24), static_cast<int>(layout.plot_width));
  // Axis labels left of and below the axes.
  EXPECT_GT(png.count_not_background(pixel_box{0, layout.plot_y, layout.plot_x - 2, layout.plot_height}),
            100);
  EXPECT_GT(png.count_not_background(pixel_box{layout.plot_x, layout.plot_y + layout.plot_height + 2,
                                               layout.plot_width,
                                               layout.height - layout.plot_y - layout.plot_height - 2}),
            100);
}

TEST(MapProgram, HelpPrintsTheUsage) {
  scratch_dir dir;
  const auto r = run_map({"--help"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: icecomp-map"), std::string::npos);
  EXPECT_NE(r.out.find("--nodata"), std::string::npos);
}

// A NetCDF file of the fixture whose first time is `days`.
void write_netcdf_with_time(const std::string& path, double days) {
  testing::write_netcdf(path);
  int id = -1;
  int var = -1;
  ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &id), NC_NOERR);
  ASSERT_EQ(nc_inq_varid(id, "time", &var), NC_NOERR);
  const size_t first = 0;
  EXPECT_EQ(nc_put_var1_double(id, var, &first, &days), NC_NOERR);
  EXPECT_EQ(nc_close(id), NC_NOERR);
}

TEST(MapProgram, FailuresGiveStatusTwoAndSayWhatToDo) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  write_file(dir.file("run_series.csv"), series_csv());
  testing::write_netcdf(dir.file("two.nc"));
  write_netcdf_with_time(dir.file("nan_time.nc"), std::nan(""));
  write_netcdf_with_time(dir.file("huge_time.nc"), 1e300);
  struct failure {
    std::vector<std::string> args;
    const char* where;    // first line of stderr
    const char* message;  // in the second line
  } failures[] = {
      {{"missing"}, "byte-grid composite file", "File 'missing_mea.dat' does not exist: give the prefix"},
      {{"missing.nc"}, "NetCDF file", "File 'missing.nc' does not exist"},
      {{"--series", "missing.csv"}, "series file", "File 'missing.csv' does not exist"},
      {{"--month", "1975-03", "run"}, "run_mea.dat", "Month 1975-03 lies outside the file"},
      {{"--month", "1971-13", "run"}, "option --month '1971-13'", "within 01..12"},
      {{"--month", "March", "run"}, "option --month 'March'", "Give the month as YYYY-MM"},
      {{"--kind", "ice", "run"}, "option --kind 'ice'", "give one of mea, num, max, min, src"},
      {{"--width", "50", "run"}, "option --width '50'", "200..6000"},
      {{"--colour", "red", "run"},
       "option '--colour'",
       "Unknown option; the nearest is --coast; see icecomp-map --help"},
      {{"run", "--month"}, "option --month", "The option needs a value"},
      {{"--crs", "EPSG:99999999", "run"}, "option --crs 'EPSG:99999999'", "give a CRS PROJ knows"},
      {{}, "command line", "No input"},
      {{"run", "other"}, "command line", "More than one input"},
      {{"-o", "no/such/folder/m.png", "run"},
       "map picture",
       "Folder 'no/such/folder/' of file 'no/such/folder/m.png' does not exist"},
      // The picture never replaces what it was drawn from, in any spelling.
      {{"--month", "1971-03", "-o", "run_mea.dat", "run"}, "map picture", "is also an input of this run"},
      {{"--month", "1971-03", "-o", "./run_num.dat", "run"}, "map picture", "is also an input of this run"},
      {{"--month", "1971-03", "-o", "two.nc", "two.nc"}, "map picture", "is also an input of this run"},
      {{"-o", "run_series.csv", "--series", "run_series.csv"}, "map picture", "is also an input of this run"},
      // A CRS centred on the south pole shows none of the grid.
      {{"--crs", "EPSG:3031", "run"}, "option --crs 'EPSG:3031'", "does not project to an area"},
      {{"nan_time.nc"}, "nan_time.nc", "The time axis holds a value that is no date"},
      {{"huge_time.nc"}, "huge_time.nc", "The time axis holds a value that is no date"},
  };
  for (const failure& f : failures) {
    const auto r = run_map(f.args, dir.path().string());
    std::string joined;
    for (const std::string& a : f.args) joined += a + " ";
    EXPECT_EQ(r.status, 2) << joined;
    const size_t line_end = r.err.find('\n');
    ASSERT_NE(line_end, std::string::npos) << joined;
    EXPECT_NE(r.err.substr(0, line_end).find(f.where), std::string::npos) << joined << "\n" << r.err;
    EXPECT_NE(r.err.substr(line_end).find(f.message), std::string::npos) << joined << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << joined << r.out;
  }
  EXPECT_FALSE(file_exists(dir.file("run_mea_1975-03.png")));
  EXPECT_EQ(testing::png_image(dir.file("run_mea.dat")).ok(), false);
}

// A CRS that stretches the grid north-south still gives a picture at most
// twice as tall as it is wide.
TEST(MapProgram, TallProjectionIsKeptToTwiceTheWidth) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  const auto r = run_map({"--month", "1971-03", "--crs", "EPSG:3857", "--width", "400", "-o", "m.png", "run"},
                         dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const testing::png_image png(dir.file("m.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 400);
  EXPECT_LE(png.height(), 800);
}

}  // namespace
}  // namespace icecomp::map
