// A raster chart's pixels to percent: what the band's metadata make of the
// same values, and 0 % as an observation of open water, not a gap.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/grid_geometry.h"
#include "geodata/dataset.h"
#include "import/chart_cells.h"
#include "import/chart_samples.h"
#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// The cells of a raster of one row in longitude and latitude whose pixels
// are the cells 41, 42, ... of row 77 (from 10 E, 70.75..71 N), as the
// importer writes them.
std::vector<int> cells_of(const std::string& type, const std::vector<double>& values,
                          const std::map<std::string, std::string>& metadata) {
  scratch_dir dir;
  raster_spec spec;
  spec.srs_wkt = wgs84_wkt();
  spec.transform = {10, 0.25, 0, 71, 0, -0.25};
  spec.width = static_cast<int>(values.size());
  spec.height = 1;
  spec.type = type;
  spec.values = values;
  spec.metadata = metadata;
  const std::string path = dir.file("chart_20100301.tif");
  write_raster(path, spec);
  geodata::dataset_ptr dataset = geodata::open_dataset(path, geodata::dataset_kind::raster);
  geodata::sample_point_cache points;
  worker_pool pool;
  console con(console::kCapture);
  const std::vector<int8_t> cells = import::chart_cells(
      import::sample_raster_chart(path, *dataset, import::import_settings{}, points, pool, con), 0.5);
  std::vector<int> out;
  for (int k = 0; k < spec.width; ++k) out.push_back(cells[size_t(grid_cell{41 + k, 77}.index())]);
  return out;
}

TEST(RasterChart, PixelsToPercentByTheBandsMetadata) {
  struct {
    const char* what;
    const char* type;
    std::vector<double> values;
    std::map<std::string, std::string> metadata;
    std::vector<int> cells;
  } const cases[] = {
      {"percent: 0 is open water", "Byte", {0, 50, 100}, {}, {0, 50, 100}},
      {"no metadata: whole numbers within 0..1 are percent", "Float32", {0, 1}, {}, {0, 1}},
      {"valid_range 0..1: fractions", "Float32", {0, 1}, {{"valid_range", "0 1"}}, {0, 100}},
      {"valid_max 1: fractions", "Float32", {1, 0}, {{"valid_max", "1"}}, {100, 0}},
      {"units percent", "Float32", {1, 0}, {{"units", "%"}}, {1, 0}},
      {"valid_range 0..250: steps of 0.4 %", "Byte", {0, 150, 250}, {{"valid_range", "0 250"}}, {0, 60, 100}},
      {"past 100 % and below 0: no observation", "Int16", {101, -1, 0}, {}, {-1, -1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(cells_of(c.type, c.values, c.metadata), c.cells) << c.what;
}

}  // namespace
}  // namespace icecomp::testing
