// The ice of one day in the example world. Every chart and the archive draw
// on the same day's field, so charts of overlapping services broadly agree
// and differ only by their own analysis noise.
//
// The field is an ice edge per column: ice north of it, open water south.
// The edge advances in winter and retreats in summer, moves with the weather
// from week to week, varies from year to year and retreats slowly after
// 1979. Enclosed seas have their own edge. All arithmetic is in integers
// (hundredths of a degree), so the bytes are the same on every platform.
#pragma once

#include <array>
#include <cstdint>

#include "geography.h"

namespace icecomp_example {

class ice_day {
 public:
  // `day` is a day number (calendar.h).
  ice_day(uint64_t seed, int64_t day);
  // Ice edge latitude for the cells of sea `sea` (geography::sea) in column `col`.
  int edge(int col, int sea) const {
    return sea == 0 ? open_edge_[col - 1] : sea_edge_[sea] + weather_[col - 1];
  }
  // 1024 at the greatest extent (mid-March), 0 at the least (mid-September).
  int winter_weight() const { return winter_weight_; }

 private:
  int winter_weight_;
  std::array<int, enclosed_sea_count + 1> sea_edge_{};
  std::array<int, grid_cols> weather_{};
  std::array<int, grid_cols> open_edge_{};
};

// Concentration 0..100 percent of a sea cell `north_of_edge` hundredths of
// a degree north of the ice edge: open water south of it, a marginal zone of
// `marginal_zone` in which it rises from 10 to 90, then pack ice that is
// closer in winter than in summer. `noise` (a few percent either way) is
// the chart's own scatter.
int concentration(int north_of_edge, int marginal_zone, int winter_weight, int noise);

// sin(2 pi t / 4096) x 1024 for a phase t, by the parabolic approximation.
int wave(int phase);

}  // namespace icecomp_example
