#include <gtest/gtest.h>

#include <cstring>

#include "base/fatal_error.h"
#include "store/composite_store.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

TEST(CompositeStore, SizesFollowThePeriod) {
  composite_store two;
  two.allocate(1950, 1951);
  EXPECT_EQ(two.years(), 2);
  EXPECT_EQ(two.element_count(), 2 * 3110400);
  EXPECT_TRUE(two.has_year(1951));
  EXPECT_FALSE(two.has_year(1952));
  EXPECT_FALSE(two.has_year(1949));

  composite_store none;
  none.allocate(2000, 1999);
  EXPECT_TRUE(none.allocated());
  EXPECT_EQ(none.years(), 0);
  EXPECT_EQ(none.element_count(), 0);
  worker_pool pool(4);
  none.initialise(missing_code(122), pool);
  none.finalise(missing_code(122), pool);
}

TEST(CompositeStore, SecondAllocationEndsTheRun) {
  composite_store s;
  s.allocate(1950, 1950);
  fatal_error e = testing::expect_fatal([&] { s.allocate(1950, 1950); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.message(), "Attempting to allocate already allocated variable 'pt'");
}

TEST(CompositeStore, SlicesRunColumnFastestThenRowMonthYear) {
  composite_store s;
  s.allocate(1950, 1951);
  cell_stat* base = s.data();
  EXPECT_EQ(&s.at(1, 1, 1, 1950), base);
  EXPECT_EQ(&s.at(2, 1, 1, 1950), base + 1);
  EXPECT_EQ(&s.at(1, 2, 1, 1950), base + 1440);
  EXPECT_EQ(&s.at(1, 1, 2, 1950), base + 259200);
  EXPECT_EQ(&s.at(1, 1, 1, 1951), base + 3110400);
  EXPECT_EQ(&s.at(1440, 180, 12, 1951), base + 2 * 3110400 - 1);
}

TEST(CompositeStore, InitialisationMarksEveryCellEmpty) {
  // The slices are shared out among threads: every element of both years
  // must be reached, by one thread or by the caller alone.
  for (int threads : {1, 3}) {
    composite_store s;
    s.allocate(1960, 1961);
    std::memset(s.data(), 0x5a, size_t(s.element_count()) * sizeof(cell_stat));
    worker_pool pool(threads);
    s.initialise(missing_code(200), pool);
    int64_t wrong = 0;
    for (int64_t k = 0; k < s.element_count(); ++k) {
      const cell_stat& c = s.data()[k];
      // src is the low 8 bits of 200.
      wrong += c.mea != 0 || c.num != 0 || c.min != 110 || c.max != 0 || c.src != -56 || c.round_up != 0;
    }
    EXPECT_EQ(wrong, 0) << threads << " threads";
  }
}

struct finalise_case {
  int16_t nodata;
  cell_stat before;
  cell_stat after;
};

TEST(CompositeStore, FinalisationFormsTruncatedMeansAndMarksEmptyCells) {
  const finalise_case cases[] = {
      // Empty cells take nodata; the 8-bit fields its low 8 bits.
      {122, {0, 0, 110, 0, 122, 0}, {122, 0, 122, 122, 122, 0}},
      {200, {0, 0, 110, 0, -56, 0}, {200, 0, -56, -56, -56, 0}},
      {-1000, {0, 0, 110, 0, 24, 0}, {-1000, 0, 24, 24, 24, 0}},
      // 30 + 31 + 33 = 94 over 3 gives 31; 80 + 85 + 85 = 250 over 3 gives 83.
      {122, {94, 3, 30, 33, 40, 0}, {31, 3, 30, 33, 40, 0}},
      {122, {250, 3, 80, 85, 5, 0}, {83, 3, 80, 85, 5, 0}},
      // A single observation of 0 or 101 is its own mean.
      {122, {0, 1, 0, 0, 40, 0}, {0, 1, 0, 0, 40, 0}},
      {122, {101, 1, 101, 101, 50, 0}, {101, 1, 101, 101, 50, 0}},
  };
  worker_pool pool(4);
  for (const finalise_case& c : cases) {
    composite_store s;
    s.allocate(1990, 1991);
    s.initialise(missing_code(c.nodata), pool);
    // The first and the last slice of the store, handled by any thread.
    s.at(5, 7, 1, 1990) = c.before;
    s.at(1440, 180, 12, 1991) = c.before;
    s.finalise(missing_code(c.nodata), pool);
    for (const cell_stat* got : {&s.at(5, 7, 1, 1990), &s.at(1440, 180, 12, 1991)}) {
      EXPECT_EQ(got->mea, c.after.mea) << "nodata " << c.nodata << " sum " << c.before.mea;
      EXPECT_EQ(got->num, c.after.num);
      EXPECT_EQ(got->min, c.after.min);
      EXPECT_EQ(got->max, c.after.max);
      EXPECT_EQ(got->src, c.after.src);
    }
  }
}

}  // namespace
}  // namespace icecomp
