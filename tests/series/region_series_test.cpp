/*
 * Checks the CSV of monthly ice sums per region against sums worked out in the tests. A mask gives
 * each cell a position in its region list, and a finalised composite store supplies the
 * observations. The CSV joins two separate passes over the same months and minimum count, the
 * whole-grid series and the regional accumulator, and both must have been given all their months
 * before the text can be made. A store is set up in a fixed order: allocate and initialise, put in
 * the observations, finalise, then sum.
 */
#include "series/region_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "series/compute_series.h"
#include "series/region_series_csv.h"
#include "series_fixture.h"

namespace icecomp {
namespace {

using testing::empty_store;
using testing::kNodata;
using testing::observe;

// A mask of three regions over the whole grid: code 10 north of 80 N
// (rows 1..40), code 20 for the rest east of 180 E, code 30 west of it.
region_mask three_band_mask() {
  region_mask mask;
  mask.file = "bands";
  // cell_region holds the position in this list, not the code: 0 is code 10, 1 is code 20, 2 is
  // code 30. The comma and the quotes in two of the names make the CSV quote them.
  mask.regions = {{10, "Central"}, {20, "East, far"}, {30, "West \"side\""}};
  mask.cell_region.assign(kCells, kNoRegion);
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      // Rows 1..40 are decided first, so they go to region 0 on both sides of column 720; below
      // them cell (721, 41) gets 1 and (720, 41) gets 2. No cell keeps kNoRegion, and the test
      // that adds the regions up to the whole grid depends on that.
      const int16_t r = j <= 40 ? 0 : (i > 720 ? 1 : 2);
      mask.cell_region[static_cast<size_t>(grid_cell{i, j}.index())] = r;
    }
  }
  return mask;
}

// Feeds each month under its position k in `months`, the same position by which totals are later
// asked for. slice takes the month before the year, while a period_month is written year first.
region_accumulator sum_regions(const region_mask& mask, const composite_store& store,
                               const std::vector<period_month>& months, int min_obs) {
  region_accumulator regions(mask, months, min_obs);
  for (size_t k = 0; k < months.size(); ++k) {
    regions.add_month(k, store.slice(months[k].mm, months[k].yy));
  }
  return regions;
}

// The regional series of `months` of a finished store, its whole-grid row
// from the series as the run takes it.
std::string regional_csv(const region_mask& mask, const composite_store& store,
                         const std::vector<period_month>& months, int min_obs) {
  // Both passes must get the same months, or region_series_csv throws.
  worker_pool pool(2);
  return region_series_csv(compute_series(store, months, min_obs, pool),
                           sum_regions(mask, store, months, min_obs));
}

// A closing newline adds no element, so one month with three regions gives 5 lines: header,
// whole-grid row, then the regions in mask order.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Holds because each cell lies in exactly one region. The regional sums add the areas in other
// groups than the whole-grid pass, so they get a relative tolerance of one millionth; cell counts
// are integers and must match exactly.
TEST(RegionSeries, RegionsCoveringTheGridSumToTheWholeGridEveryMonth) {
  worker_pool pool(4);
  auto store = empty_store(1990, 1991, pool);
  testing::fill_random(*store, 7);
  store->finalise(missing_code(kNodata), pool);
  const std::vector<period_month> months = months_of_period({1, 1990, 12, 1991});
  const region_mask mask = three_band_mask();
  // A filled cell has 1 to 4 observations here, so a minimum of 3 drops about half of the filled
  // cells that 1 lets in.
  for (const int min_obs : {1, 3}) {
    const series_accumulator whole = compute_series(*store, months, min_obs, pool);
    const region_accumulator regions = sum_regions(mask, *store, months, min_obs);
    for (size_t k = 0; k < months.size(); ++k) {
      region_totals sum;
      for (size_t r = 0; r < regions.region_count(); ++r) {
        const region_totals& t = regions.totals(k, r);
        sum.extent_km2 += t.extent_km2;
        sum.area_km2 += t.area_km2;
        sum.observed_area_km2 += t.observed_area_km2;
        sum.observed_cells += t.observed_cells;
      }
      const month_totals& w = whole.totals(k);
      EXPECT_NEAR(sum.extent_km2, w.extent_km2, 1e-6 * w.extent_km2) << "month " << k;
      EXPECT_NEAR(sum.area_km2, w.area_km2, 1e-6 * w.area_km2) << "month " << k;
      EXPECT_NEAR(sum.observed_area_km2, w.observed_area_km2, 1e-6 * w.observed_area_km2);
      EXPECT_EQ(sum.observed_cells, w.observed_cells);
      EXPECT_GT(sum.observed_cells, 0);
    }
  }
}

// One month by hand: ice only in the northern band and one western cell.
class HandMadeRegions : public ::testing::Test {
 protected:
  // Row 40 is the last of the northern band, so its cells also test the band's edge. The
  // observation counts 2, 1, 3 and 1 decide which cells remain when min_obs is raised to 2.
  void SetUp() override {
    store = empty_store(1980, 1980, pool);
    observe(*store, 1, 1, 1, 1980, 101, 2, 40);   // Central: full cover
    observe(*store, 2, 40, 1, 1980, 40, 1, 40);   // Central: 40 %
    observe(*store, 3, 40, 1, 1980, 10, 3, 40);   // Central: below the threshold
    observe(*store, 5, 100, 1, 1980, 50, 1, 50);  // West: one observation only
    store->finalise(missing_code(kNodata), pool);
  }
  std::string csv(int min_obs) {
    const std::vector<period_month> months = {{1980, 1}};
    return regional_csv(mask, *store, months, min_obs);
  }

  worker_pool pool{2};
  std::unique_ptr<composite_store> store;
  region_mask mask = three_band_mask();
};

TEST_F(HandMadeRegions, RowsGiveEachRegionsSumsAndEmptyFieldsWhereNothingWasObserved) {
  const std::vector<std::string> lines = lines_of(csv(1));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "year,month,region_code,region_name,extent_km2,area_km2,observed_area_km2,observed_fraction");
  // The fraction is taken of the band's entire area, observed or not.
  const double central_km2 = [] {
    double a = 0;
    for (int j = 1; j <= 40; ++j) a += kCols * cell_area_km2(j);
    return a;
  }();
  char expected[256];
  // Central has three observed cells but only two in the extent: 101 counts as full cover, 40 %
  // adds 0.4 of its cell to the area, and the 10 % cell adds to the observed area alone.
  std::snprintf(expected, sizeof expected, "1980,1,10,Central,%.1f,%.1f,%.1f,%.6f",
                cell_area_km2(1) + cell_area_km2(40), cell_area_km2(1) + 0.4 * cell_area_km2(40),
                cell_area_km2(1) + 2 * cell_area_km2(40),
                (cell_area_km2(1) + 2 * cell_area_km2(40)) / central_km2);
  EXPECT_EQ(lines[2], expected);
  EXPECT_EQ(lines[3], "1980,1,20,\"East, far\",,,0.0,0.000000");
  // These 26 characters end with the comma after the name, whose own quotes are doubled inside the
  // quoted field. West's numbers are not compared here.
  EXPECT_EQ(lines[4].substr(0, 26), "1980,1,30,\"West \"\"side\"\"\",");
  EXPECT_EQ(lines[1].substr(0, 12), "1980,1,,all,");
}

// Central keeps its cells with 2 and 3 observations and loses the 40 % one. West loses its single
// cell and then reads like a region that was never observed.
TEST_F(HandMadeRegions, MinObsEmptiesARegionWhoseCellsHaveTooFewObservations) {
  const std::vector<std::string> lines = lines_of(csv(2));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "1980,1,30,\"West \"\"side\"\"\",,,0.0,0.000000");
  EXPECT_NE(lines[2].find(",Central,"), std::string::npos);
  EXPECT_EQ(lines[2].find(",,"), std::string::npos);  // still observed: two cells with 2 or more
}

// A mask with cells of no region between and around its regions: A, two
// runs of row 5 with a gap; B, columns 1..4 of rows 100 and 101; C, the
// last cell. The whole-grid row is every cell's, also those of no region;
// each region's fraction is of its own area.
TEST(RegionSeries, TheWholeGridRowTakesEveryCellAndEachRegionItsOwnArea) {
  region_mask mask;
  mask.file = "gaps";
  mask.regions = {{1, "A"}, {2, "B"}, {3, "C"}};
  mask.cell_region.assign(kCells, kNoRegion);
  // `r` is again the position in mask.regions, so B is put as 1 although its code is 2.
  const auto put = [&](int i, int j, int16_t r) { mask.cell_region[size_t(grid_cell{i, j}.index())] = r; };
  for (int i = 1; i <= 10; ++i) put(i, 5, 0);
  for (int i = 21; i <= 30; ++i) put(i, 5, 0);
  for (int j = 100; j <= 101; ++j)
    for (int i = 1; i <= 4; ++i) put(i, j, 1);
  put(kCols, kRows, 2);

  worker_pool pool(2);
  auto store = empty_store(1980, 1980, pool);
  // All covers in this test are 15 % or more, so extent and observed area come out equal in every
  // row of the CSV.
  for (int i = 1; i <= 10; ++i) observe(*store, i, 5, 1, 1980, 50, 1, 40);
  for (int i = 21; i <= 30; ++i) observe(*store, i, 5, 1, 1980, 50, 1, 40);
  for (int i = 1; i <= 4; ++i) observe(*store, i, 100, 1, 1980, 100, 1, 40);  // half of B
  observe(*store, kCols, kRows, 1, 1980, 20, 1, 40);
  observe(*store, 15, 5, 1, 1980, 30, 1, 40);    // in A's gap: no region
  observe(*store, 700, 60, 1, 1980, 80, 1, 40);  // far from every region
  store->finalise(missing_code(kNodata), pool);
  const std::vector<std::string> lines = lines_of(regional_csv(mask, *store, {{1980, 1}}, 1));
  ASSERT_EQ(lines.size(), 5u);

  // By rows, as the series sums them: row 5 holds 21 cells in the extent.
  const double a5 = cell_area_km2(5), a60 = cell_area_km2(60), a100 = cell_area_km2(100),
               a101 = cell_area_km2(101), a180 = cell_area_km2(180);
  // For row 5 the cover adds up to 20 * 50 + 30 = 1030 percent, so 21 cells of extent hold 10.3
  // cells of ice area.
  double extent = 0, area = 0, observed = 0, grid = 0;
  for (const auto& [a, cells, cover] : {std::tuple{a5, 21, 20 * 50 + 30}, std::tuple{a60, 1, 80},
                                        std::tuple{a100, 4, 400}, std::tuple{a180, 1, 20}}) {
    extent += a * cells;
    area += a * cover / 100.0;
    observed += a * cells;
  }
  for (int j = 1; j <= kRows; ++j) grid += kCols * cell_area_km2(j);
  const auto row = [](const char* head, double e, double a, double o, double fraction) {
    char text[256];
    std::snprintf(text, sizeof text, "1980,1,%s,%.1f,%.1f,%.1f,%.6f", head, e, a, o, fraction);
    return std::string(text);
  };
  EXPECT_EQ(lines[1], row(",all", extent, area, observed, observed / grid));
  EXPECT_EQ(lines[2], row("1,A", a5 * 20, a5 * 1000 / 100.0, a5 * 20, 1.0));
  // Four of B's eight cells are observed, but cells grow towards the south, so row 101 weighs more
  // than row 100 and the fraction is slightly under one half.
  EXPECT_EQ(lines[3], row("2,B", 4 * a100, 4 * a100, 4 * a100, 4 * a100 / (4 * a100 + 4 * a101)));
  EXPECT_EQ(lines[4], row("3,C", a180, a180 * 20 / 100.0, a180, 1.0));
}

// A month that was added but holds no observation is still written with all its rows; it is not
// the same as a month never added, which ends the run.
TEST(RegionSeries, AWholeMonthWithoutObservationLeavesEveryRowEmpty) {
  worker_pool pool(2);
  auto store = empty_store(1980, 1980, pool);
  store->finalise(missing_code(kNodata), pool);
  const std::vector<period_month> months = {{1980, 6}};
  const region_mask mask = three_band_mask();
  const std::vector<std::string> lines = lines_of(regional_csv(mask, *store, months, 1));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "1980,6,,all,,,0.0,0.000000");
  EXPECT_EQ(lines[2], "1980,6,10,Central,,,0.0,0.000000");
}

TEST(RegionSeries, AMaskOfTheWrongSizeOrAMonthNeverAddedEndsTheRun) {
  // The mask has 10 entries where the grid has kCells, and the constructor already refuses it.
  region_mask small;
  small.file = "small.tif";
  small.regions = {{1, "a"}};
  small.cell_region.assign(10, 0);
  EXPECT_THROW(region_accumulator(small, {{1980, 1}}, 1), fatal_error);

  const region_mask mask = three_band_mask();
  const region_accumulator regions(mask, {{1980, 1}}, 1);
  series_accumulator series({{1980, 1}}, 1);
  EXPECT_THROW(region_series_csv(series, regions), fatal_error);
  // Added to the regions but not to the series, or over other months.
  worker_pool pool(1);
  auto store = empty_store(1980, 1980, pool);
  store->finalise(missing_code(kNodata), pool);
  const region_accumulator added = sum_regions(mask, *store, {{1980, 1}}, 1);
  EXPECT_THROW(region_series_csv(series, added), fatal_error);
  // Here both sides have all their months, but the series covers February and the regions January.
  EXPECT_THROW(region_series_csv(compute_series(*store, {{1980, 2}}, 1, pool), added), fatal_error);
}

}  // namespace
}  // namespace icecomp
