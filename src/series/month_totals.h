// The series' sums for one month of the composite.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace icecomp {

// A counted cell belongs to the ice extent from this mean concentration on,
// percent.
inline constexpr int kExtentThresholdPercent = 15;
// The special values 101..110 (held as 101) count as full cover.
inline constexpr int kFullCoverPercent = 100;

// Source codes are signed 8-bit; tables by code use this index, so that the
// index order is the codes' ascending order.
inline constexpr size_t kCodeSlots = 256;
constexpr size_t code_slot(int code) { return static_cast<size_t>(code + 128); }
constexpr int code_of_slot(size_t slot) { return static_cast<int>(slot) - 128; }

struct month_totals {
  double extent_km2 = 0;         // Σ area of counted cells with a mean ≥ 15 %
  double area_km2 = 0;           // Σ area × mean / 100 over the same cells
  double observed_area_km2 = 0;  // Σ area of every counted cell
  int64_t observed_cells = 0;    // number of counted cells
  // The extent by the source code of its cells, index code_slot(code).
  std::array<double, kCodeSlots> extent_by_code_km2{};
  // Whether any counted cell (in the extent or not) carries the code.
  std::array<bool, kCodeSlots> code_seen{};
  bool added = false;  // the month's slice has been summed
};

}  // namespace icecomp
