// The map reads the file the run writes: cell centres as its axes, and the
// special value 101 back from the status where the concentrations are empty.
#include <gtest/gtest.h>

#include "base/grid_geometry.h"
#include "map/draw_map.h"
#include "map/netcdf_reader.h"
#include "netcdf/write_netcdf.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::scratch_dir;

// Finishes the store as a run does and writes it as that run's NetCDF file.
void write_run(composite_store& store, const composite_period& period, const std::string& path) {
  worker_pool pool(2);
  store.finalise(missing_code(), pool);
  netcdf_content content;
  content.months = months_of_period(period);
  content.created = "2026-12-31T12:00:00Z";
  write_netcdf(path, "run.nc", store, content, pool);
}

TEST(WrittenNetcdf, SpecialValuesComeBackFromTheStatus) {
  const composite_period march{3, 1971, 3, 1971};
  auto store = icecomp::testing::make_store(march, missing_code(), 2);
  // Mean 75 (rounded 76) with a maximum of 101; all 101; an ordinary cell.
  const auto set = [&](int i, int j, int16_t sum, int16_t num, int8_t lo, int8_t hi) {
    store->at(i, j, 3, 1971) = cell_stat{sum, num, lo, hi, 40, 0};
  };
  set(100, 50, 151, 2, 50, 101);
  set(101, 50, 202, 2, 101, 101);
  set(102, 50, 21, 2, 10, 11);
  scratch_dir dir;
  write_run(*store, march, dir.file("run.nc"));

  struct expected {
    map_kind kind;
    int values[3];
  };
  const expected kKinds[] = {
      {map_kind::mean, {76, 101, 11}},
      {map_kind::maximum, {101, 101, 11}},
      {map_kind::minimum, {50, 101, 10}},
  };
  for (const expected& e : kKinds) {
    const month_grid grid = read_netcdf_month(dir.file("run.nc"), e.kind, std::nullopt);
    for (int k = 0; k < 3; ++k) {
      const int cell = cell_at(column_centre(100 + k), row_centre(50));
      EXPECT_TRUE(grid.present[cell]) << kind_name(e.kind) << " cell " << k;
      EXPECT_EQ(grid.value[cell], e.values[k]) << kind_name(e.kind) << " cell " << k;
    }
    EXPECT_FALSE(grid.present[cell_at(column_centre(10), row_centre(10))]);
  }
}

// Source codes as the run writes them, the archive's negative codes too
// (bytes 128 and 200 passed through), come back with their labels; an empty
// cell stays empty.
TEST(WrittenNetcdf, SourceCodesComeBackWithTheirLabels) {
  const composite_period march{3, 1971, 3, 1971};
  auto store = icecomp::testing::make_store(march, missing_code(), 2);
  const int8_t codes[] = {-128, -56, 40};
  for (int k = 0; k < 3; ++k) store->at(100 + k, 50, 3, 1971) = cell_stat{50, 1, 50, 50, codes[k], 0};
  scratch_dir dir;
  write_run(*store, march, dir.file("run.nc"));

  const month_grid grid = read_netcdf_month(dir.file("run.nc"), map_kind::source, std::nullopt);
  for (int k = 0; k < 3; ++k) {
    const int cell = cell_at(column_centre(100 + k), row_centre(50));
    EXPECT_TRUE(grid.present[cell]) << "code " << int(codes[k]);
    EXPECT_EQ(grid.value[cell], codes[k]);
  }
  EXPECT_FALSE(grid.present[cell_at(column_centre(10), row_centre(10))]);
  EXPECT_EQ(grid.source_labels.at(-128), "archive_code_128");
  EXPECT_EQ(grid.source_labels.at(-56), "archive_code_200");
  EXPECT_EQ(grid.source_labels.at(40), "AARI");
}

// Before 1900 the time axis counts negative days; the map finds a month
// there by its date and names the file's months when one lies outside.
TEST(WrittenNetcdf, MonthsBefore1900AreFoundByTheirDate) {
  const composite_period early{1, 1850, 3, 1850};
  auto store = icecomp::testing::make_store(early, missing_code(), 2);
  store->at(200, 20, 2, 1850) = cell_stat{60, 1, 60, 60, 60, 0};
  scratch_dir dir;
  write_run(*store, early, dir.file("run.nc"));

  const month_grid february = read_netcdf_month(dir.file("run.nc"), map_kind::mean, year_month{1850, 2});
  EXPECT_EQ(february.when, (year_month{1850, 2}));
  const int cell = cell_at(column_centre(200), row_centre(20));
  EXPECT_TRUE(february.present[cell]);
  EXPECT_EQ(february.value[cell], 60);
  EXPECT_EQ(read_netcdf_month(dir.file("run.nc"), map_kind::mean, std::nullopt).when, (year_month{1850, 1}));
  const fatal_error e = icecomp::testing::expect_fatal([&] {
    read_netcdf_month(dir.file("run.nc"), map_kind::mean, year_month{1849, 12});
  });
  EXPECT_NE(e.message().find("holds 1850-01 to 1850-03"), std::string::npos) << e.message();
}

}  // namespace
}  // namespace icecomp::map
