// Charts whose polygons the importer cannot place: a vertex that is not a
// number, infinite or far off the Earth, and a polygon of a million edges
// that all span its height. Each ends the import naming the chart and the
// feature, with status 2 and nothing written, in a few seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// A vertex the fixture writes as this longitude and the test then replaces
// in the shapefile's bytes (WKT has no NaN or infinity).
constexpr double kMarker = 10.4375;

std::string with_marker() {
  std::ostringstream wkt;
  wkt.precision(17);
  wkt << "POLYGON ((10 70, 10 71, " << kMarker << " 71.5, 11 71, 11 70, 10 70))";
  return wkt.str();
}

// Replaces every copy of kMarker's bytes in `path`.
void replace_marker(const std::string& path, double value) {
  std::string bytes = read_file(path);
  char marker[8], replacement[8];
  std::memcpy(marker, &kMarker, 8);
  std::memcpy(replacement, &value, 8);
  int found = 0;
  for (size_t at = bytes.find(std::string(marker, 8)); at != std::string::npos;
       at = bytes.find(std::string(marker, 8), at + 8)) {
    bytes.replace(at, 8, replacement, 8);
    ++found;
  }
  ASSERT_GT(found, 0) << path;
  write_file(path, bytes);
}

// Down and up between 70 and 71 N, `teeth` times from 10 to 20 E: every
// edge but the last, along 71 N, spans the whole polygon.
std::string comb_polygon(int teeth) {
  std::string wkt = "POLYGON ((";
  wkt.reserve(size_t(teeth) * 48);
  char point[64];
  for (int k = 0; k < teeth; ++k) {
    std::snprintf(point, sizeof point, "%.9f 71, %.9f 70, ", 10 + 10.0 * (2 * k) / (2 * teeth),
                  10 + 10.0 * (2 * k + 1) / (2 * teeth));
    wkt += point;
  }
  return wkt + "20 71, 10 71))";
}

TEST(ImportHostilePolygon, RefusedNamingTheChartAndTheFeature) {
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  const auto good = sigrid_polygon("I", "92", box_polygon(wgs84, 12, 72, 13, 73));
  struct {
    std::string chart;
    double marker;  // the marked vertex's longitude; the marker itself leaves the chart as written
    std::string wkt;
    std::string message;
  } const cases[] = {
      {"nan_20100301.shp", std::numeric_limits<double>::quiet_NaN(), with_marker(), "not a number"},
      {"inf_20100301.shp", std::numeric_limits<double>::infinity(), with_marker(), "infinite"},
      {"far_20100301.shp", kMarker, "POLYGON ((10 70, 1e13 71, 11 70, 10 70))", "beyond 1e12"},
      {"comb_20100301.shp", kMarker, comb_polygon(550000), "too intricate to sample"},
  };
  write_file(dir.file("ctl.txt"), "aari.grd 0 0 1440 180 40 1950 2000\r\n");
  for (const auto& c : cases) {
    write_sigrid_chart(dir.file(c.chart), wgs84, {good, sigrid_polygon("I", "92", c.wkt)});
    if (c.marker != kMarker) replace_marker(dir.file(c.chart), c.marker);
  }
  const auto before = folder_copy(dir);
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const run_result r = run_import({"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", c.chart},
                                    dir.path().string());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 2) << c.chart << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.chart) << r.err;
    // The shapefile's second feature, FID 1.
    EXPECT_NE(r.err.find("feature 1 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_LT(took, std::chrono::seconds(30)) << c.chart;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.chart;
  }
}

}  // namespace
}  // namespace icecomp::testing
