/*
 * Checks the monthly sums of ice extent, ice area and observed area, their split by source code,
 * and the CSV written from them. Observations go into a store, which is finalised; then
 * compute_series sums a list of months in one call, or an accumulator is fed one month's slice at
 * a time. Both routes lead to totals found by the month's position, and a series can be written
 * only once all its months have been added. The expectations are cells placed by hand, exact text,
 * and a plain loop over random cells.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "base/source_table.h"
#include "series/compute_series.h"
#include "series/series_csv.h"
#include "series_fixture.h"

namespace icecomp {
namespace {

using testing::empty_store;
using testing::kNodata;
using testing::observe;

double area(int row) { return cell_area_km2(row); }

// January 1980 by hand: which cells are in the extent and with what cover.
class HandMadeComposite : public ::testing::Test {
 protected:
  // The counts matter as much as the values: with min_obs 2 only the first, fourth and sixth cells
  // remain. The cell with value 0 and code 7 is observed but has no ice, so it separates the
  // observed area from the extent.
  void SetUp() override {
    store = empty_store(1980, 1980, pool);
    observe(*store, 1, 180, 1, 1980, 101, 2, 40);  // special value: full cover
    observe(*store, 2, 180, 1, 1980, 14, 1, 40);   // below the threshold
    observe(*store, 3, 180, 1, 1980, 15, 1, 50);   // just in
    observe(*store, 10, 1, 1, 1980, 60, 3, kMixedSourceCode);
    observe(*store, 5, 90, 1, 1980, 80, 1, 60);
    observe(*store, 6, 90, 1, 1980, 0, 4, 7);
    observe(*store, 7, 100, 1, 1980, 50, 1, -56);
    store->finalise(missing_code(kNodata), pool);
  }
  // The accumulator is returned by value, so callers copy the totals out of it; a reference into
  // the temporary would not outlive the statement.
  series_accumulator january(int min_obs) { return compute_series(*store, {{1980, 1}}, min_obs, pool); }

  worker_pool pool{2};
  std::unique_ptr<composite_store> store;
};

TEST_F(HandMadeComposite, ExtentAreaAndObservedCellsAreKnown) {
  const month_totals t = january(1).totals(0);
  // Five of the seven cells reach the threshold of 15; those with 14 and 0 do not. In row 180 the
  // 101 counts as 1.00 and the 15 as 0.15, hence 1.15 cells of area, while the observed area takes
  // all three cells there.
  EXPECT_DOUBLE_EQ(t.extent_km2, 2 * area(180) + area(1) + area(90) + area(100));
  EXPECT_DOUBLE_EQ(t.area_km2, 1.15 * area(180) + 0.6 * area(1) + 0.8 * area(90) + 0.5 * area(100));
  EXPECT_DOUBLE_EQ(t.observed_area_km2, 3 * area(180) + area(1) + 2 * area(90) + area(100));
  EXPECT_EQ(t.observed_cells, 7);
  EXPECT_DOUBLE_EQ(t.extent_by_code_km2[code_slot(40)], area(180));
  EXPECT_DOUBLE_EQ(t.extent_by_code_km2[code_slot(50)], area(180));
  EXPECT_DOUBLE_EQ(t.extent_by_code_km2[code_slot(kMixedSourceCode)], area(1));
  EXPECT_DOUBLE_EQ(t.extent_by_code_km2[code_slot(-56)], area(100));
  EXPECT_EQ(t.extent_by_code_km2[code_slot(7)], 0.0);
  // A code counts as seen through any observed cell, even one without ice, so code 7 has an extent
  // of 0 and still gets a CSV column.
  EXPECT_TRUE(t.code_seen[code_slot(7)]);
  EXPECT_FALSE(t.code_seen[code_slot(kNodata)]);  // the empty cells' byte is no source
}

// Left are the cells with 2, 3 and 4 observations. The last of them holds value 0, so row 90
// appears in the observed area but not in the extent.
TEST_F(HandMadeComposite, MinObsBlanksCellsWithFewerObservations) {
  const month_totals t = january(2).totals(0);
  EXPECT_DOUBLE_EQ(t.extent_km2, area(180) + area(1));
  EXPECT_DOUBLE_EQ(t.area_km2, area(180) + 0.6 * area(1));
  EXPECT_DOUBLE_EQ(t.observed_area_km2, area(180) + area(1) + area(90));
  EXPECT_EQ(t.observed_cells, 3);
  EXPECT_FALSE(t.code_seen[code_slot(50)]);
  EXPECT_FALSE(t.code_seen[code_slot(-56)]);
  // No 16-bit count reaches this: every cell counts as empty.
  const month_totals none = january(40000).totals(0);
  EXPECT_EQ(none.observed_cells, 0);
  EXPECT_EQ(none.extent_km2, 0.0);
}

// The extent and area take the mean rounded half up, as the NetCDF file
// holds it: 14 and 15 make 15 (in the extent, though the truncated mean of
// the byte grids is 14), 10 and 11 make 11, 100 and 101 stay 100.
TEST(Series, ExtentAndAreaTakeTheRoundedMean) {
  struct mean_case {
    int first, second;
    bool in_extent;
    int cover;  // percent of the cell counted in the area
  };
  // The cover is the rounded mean capped at 100: 100 and 101 have the mean 100.5, which rounds to
  // 101 and counts as 100. 10 and 11 round to 11, still under 15, so the cell adds nothing to
  // either sum.
  const mean_case kCases[] = {{14, 15, true, 15}, {14, 14, false, 0},    {10, 11, false, 0},
                              {20, 21, true, 21}, {100, 101, true, 100}, {101, 101, true, 100}};
  for (const mean_case& c : kCases) {
    worker_pool pool{1};
    auto store = empty_store(1980, 1980, pool);
    // observe repeats a single value, so a cell with two different ones is built by hand: 14 and
    // 15 become the sum 29 with the count 2.
    cell_stat& cell = store->at(1, 90, 1, 1980);
    cell = cell_stat{static_cast<int16_t>(c.first + c.second),
                     2,
                     static_cast<int8_t>(c.first),
                     static_cast<int8_t>(c.second),
                     40,
                     0};
    store->finalise(missing_code(kNodata), pool);
    const month_totals t = compute_series(*store, {{1980, 1}}, 1, pool).totals(0);
    EXPECT_DOUBLE_EQ(t.extent_km2, c.in_extent ? area(90) : 0.0) << c.first << " and " << c.second;
    EXPECT_DOUBLE_EQ(t.area_km2, c.in_extent ? area(90) * c.cover / 100.0 : 0.0)
        << c.first << " and " << c.second;
  }
}

TEST_F(HandMadeComposite, CsvTextIsExact) {
  // February stays empty, March has one cell. An empty month measured
  // nothing: its extent, area and extents by source are empty, its
  // observed area, cells and fraction 0.
  worker_pool one{1};
  // The fixture's store is already finalised with January in it, so March gets a store of its own.
  // One series may take its months from several stores, since add_month needs just a position and
  // a slice.
  auto march_store = empty_store(1980, 1980, one);
  observe(*march_store, 1, 180, 3, 1980, 40, 1, 60);
  march_store->finalise(missing_code(kNodata), one);
  series_accumulator series({{1980, 1}, {1980, 2}, {1980, 3}}, 1);
  series.add_month(0, store->slice(1, 1980));
  series.add_month(1, march_store->slice(2, 1980));
  series.add_month(2, march_store->slice(3, 1980));
  // The source columns cover the codes seen in any month of the series, so March shows 0.0 for
  // sources that only January has, while empty February leaves them blank. January's split adds up
  // to its extent: 546.5 + 546.5 + 296.2 + 1.7 + 327.2 = 1718.1.
  EXPECT_EQ(series_csv(series),
            "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,observed_fraction,"
            "extent_km2_AARI,extent_km2_CIS,extent_km2_NIC,extent_km2_mixed,"
            "extent_km2_code-56,extent_km2_code7\n"
            "1980,1,1718.1,1030.0,2560.8,7,0.000034,546.5,546.5,296.2,1.7,327.2,0.0\n"
            "1980,2,,,0.0,0,0.000000,,,,,,\n"
            "1980,3,546.5,218.6,546.5,1,0.000007,0.0,0.0,546.5,0.0,0.0,0.0\n");
}

// Without months there is nothing left to add, so the series may be written at once; no code was
// seen, so there are no source columns.
TEST(Series, EmptyPeriodGivesTheHeaderAlone) {
  EXPECT_EQ(series_csv(series_accumulator({}, 1)),
            "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,observed_fraction\n");
}

TEST(Series, MonthsOfThePeriodAreFoundByDate) {
  // The period is written month first: October 1979 to March 1980, six months at positions 0..5,
  // with January 1980 at 3. Dates outside it, and a month number of 13, give -1.
  composite_period p{10, 1979, 3, 1980};
  series_accumulator series(months_of_period(p), 1);
  EXPECT_EQ(series.index_of(1979, 10), 0);
  EXPECT_EQ(series.index_of(1980, 1), 3);
  EXPECT_EQ(series.index_of(1980, 3), 5);
  EXPECT_EQ(series.index_of(1980, 4), -1);
  EXPECT_EQ(series.index_of(1979, 9), -1);
  EXPECT_EQ(series.index_of(1980, 13), -1);
  EXPECT_EQ(series_accumulator({}, 1).index_of(1980, 1), -1);

  // A pass over the store's whole years hands over every month; only the
  // period's are taken.
  worker_pool pool{1};
  auto store = empty_store(1979, 1980, pool);
  observe(*store, 1, 180, 2, 1980, 50, 1, 40);
  store->finalise(missing_code(kNodata), pool);
  // Each call adds 1 for a month taken and 0 for one outside the period, so 24 months handed over
  // leave 6.
  int taken = 0;
  for (int32_t yy = 1979; yy <= 1980; ++yy) {
    for (int mm = 1; mm <= 12; ++mm) taken += series.add_if_in_period(yy, mm, store->slice(mm, yy));
  }
  EXPECT_EQ(taken, 6);
  EXPECT_TRUE(series.complete());
  EXPECT_EQ(series.totals(4).observed_cells, 1);  // February 1980
  EXPECT_EQ(series.totals(3).observed_cells, 0);
}

TEST(Series, FaultsEndTheRun) {
  // Gives the status of the fatal_error that ends `body`, or 0 when it returns normally, so a
  // fault that goes unnoticed shows up as a wrong status.
  const auto status_of = [](auto body) {
    try {
      body();
    } catch (const fatal_error& e) {
      return e.status();
    }
    return 0;
  };
  worker_pool pool{1};
  auto store = empty_store(1980, 1980, pool);
  store->finalise(missing_code(kNodata), pool);
  // A minimum of 0 would admit cells without observations, so the smallest allowed is 1.
  EXPECT_EQ(status_of([] { series_accumulator({{1980, 1}}, 0); }), kExitError);
  EXPECT_EQ(status_of([&] { compute_series(*store, {{1981, 1}}, 1, pool); }), kExitError);
  // Adding January is enough to count it, though its slice is empty; February is what keeps the
  // series incomplete. Position 2 lies past the end, as two months have positions 0 and 1.
  series_accumulator half({{1980, 1}, {1980, 2}}, 1);
  half.add_month(0, store->slice(1, 1980));
  EXPECT_FALSE(half.complete());
  EXPECT_EQ(status_of([&] { series_csv(half); }), kExitError);
  EXPECT_EQ(status_of([&] { half.add_month(2, store->slice(1, 1980)); }), kExitError);
}

// A year of random composites: the sums against a plain cell-by-cell
// reference, the split by source against the extent, and the same text on
// one thread and on four.
class RandomComposite : public ::testing::Test {
 protected:
  // The store holds 12 months of 259200 cells, so it is filled once and shared; the tests must
  // only read it. release() passes ownership to the raw pointer, which TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    worker_pool pool{4};
    store_ = empty_store(1990, 1990, pool).release();
    testing::fill_random(*store_, 17);
    store_->finalise(missing_code(kNodata), pool);
  }
  static void TearDownTestSuite() { delete store_; }
  static std::vector<period_month> year() { return months_of_period({1, 1990, 12, 1990}); }

  static composite_store* store_;
};
composite_store* RandomComposite::store_ = nullptr;

TEST_F(RandomComposite, MatchesACellByCellSum) {
  worker_pool pool{4};
  for (int min_obs : {1, 3}) {
    const series_accumulator series = compute_series(*store_, year(), min_obs, pool);
    for (int mm = 1; mm <= 12; ++mm) {
      double extent = 0, cover = 0, observed = 0;
      int64_t cells = 0;
      for (int j = 1; j <= kRows; ++j) {
        for (int i = 1; i <= kCols; ++i) {
          const cell_stat& c = store_->at(i, j, mm, 1990);
          if (c.num < min_obs) continue;
          ++cells;
          observed += area(j);
          // Each random cell repeats one value, so its mean is a whole number and truncating or
          // rounding gives the same result. With mixed values this reference could differ from the
          // series, which rounds half up.
          if (c.mea >= 15) {
            extent += area(j);
            cover += area(j) * std::min<int>(c.mea, 100) / 100.0;
          }
        }
      }
      const month_totals& t = series.totals(static_cast<size_t>(mm - 1));
      EXPECT_EQ(t.observed_cells, cells);
      EXPECT_NEAR(t.extent_km2, extent, 1e-9 * extent);
      EXPECT_NEAR(t.area_km2, cover, 1e-9 * cover);
      EXPECT_NEAR(t.observed_area_km2, observed, 1e-9 * observed);
      // A cell with 50 % cover counts whole in the extent and half in the area, so among this many
      // random cells the extent must be larger.
      EXPECT_GT(t.extent_km2, t.area_km2);
    }
  }
}

TEST_F(RandomComposite, SplitBySourceSumsToTheExtent) {
  worker_pool pool{4};
  const series_accumulator series = compute_series(*store_, year(), 1, pool);
  // Six codes give six columns: the named sources, then mixed, then codes without a name by
  // ascending number.
  EXPECT_EQ(source_column_names(series),
            (std::vector<std::string>{"extent_km2_AARI", "extent_km2_CIS", "extent_km2_DMI",
                                      "extent_km2_mixed", "extent_km2_code-56", "extent_km2_code7"}));
  for (size_t k = 0; k < series.size(); ++k) {
    const month_totals& t = series.totals(k);
    double split = 0;
    // Adds every slot, also those without a column, so extent filed under an unexpected code is
    // included.
    for (double km2 : t.extent_by_code_km2) split += km2;
    EXPECT_NEAR(split, t.extent_km2, 1e-9 * t.extent_km2) << "month " << k + 1;
  }
}

TEST_F(RandomComposite, TextDoesNotDependOnTheThreadCount) {
  worker_pool one{1}, four{4};
  const std::string text = series_csv(compute_series(*store_, year(), 2, one));
  EXPECT_EQ(text, series_csv(compute_series(*store_, year(), 2, four)));
  // The same months handed over in reverse order, as a finalisation pass may.
  series_accumulator reversed(year(), 2);
  // The test comes before the decrement, so k runs from 11 down to 0 and the unsigned value is
  // never used after wrapping. Position k is month k + 1.
  for (size_t k = 12; k-- > 0;) reversed.add_month(k, store_->slice(static_cast<int>(k) + 1, 1990));
  EXPECT_EQ(text, series_csv(reversed));
}

}  // namespace
}  // namespace icecomp
