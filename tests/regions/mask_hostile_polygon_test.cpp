// A polygon mask whose polygon the sampling cannot place (a vertex far off
// the Earth, a comb of a million edges) ends the read naming the mask and
// the feature, as a chart does.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"
#include "mask_fixture.h"
#include "regions/read_mask.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

// Down and up between 70 and 71 N, `teeth` times from 10 to 20 E.
std::string comb(int teeth) {
  std::string wkt = "POLYGON ((";
  for (int k = 0; k < teeth; ++k) {
    wkt += std::to_string(10 + 10.0 * (2 * k) / (2 * teeth)) + " 71, " +
           std::to_string(10 + 10.0 * (2 * k + 1) / (2 * teeth)) + " 70, ";
  }
  return wkt + "20 71, 10 71))";
}

TEST(MaskHostilePolygon, RefusedNamingTheMaskAndTheFeature) {
  testing::scratch_dir dir;
  struct {
    std::string name, wkt, message;
  } const cases[] = {
      {"far.geojson", "POLYGON ((10 70, 1e13 71, 11 70, 10 70))", "beyond 1e12"},
      {"comb.geojson", comb(20000), "too intricate to sample"},
  };
  for (const auto& c : cases) {
    testing::polygon_layer_spec spec = testing::plan_polygons(testing::wgs84_wkt());
    spec.features.insert(spec.features.begin() + 1, {c.wkt, {{"name", "Kara"}}});
    testing::write_polygon_layer(dir.file(c.name), spec);
    std::vector<std::string> warnings;
    worker_pool pool;
    const fatal_error e = testing::expect_fatal([&] {
      regions::read_region_mask({dir.file(c.name), "", "name"}, warnings, pool);
    });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "region mask " + dir.file(c.name));
    EXPECT_NE(e.message().find("feature 1 "), std::string::npos) << e.message();
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace icecomp
