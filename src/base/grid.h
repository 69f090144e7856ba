// Geometry of the composite grid: 1440 columns of 0.25 degrees eastward
// from 0 E, 180 rows of 0.25 degrees southward from 90 N to 45.25 N. Every
// grid, in memory and in every file, runs column fastest.
#pragma once

#include <cstdint>

namespace icecomp {

inline constexpr int kCols = 1440;
inline constexpr int kRows = 180;
inline constexpr int kCells = kCols * kRows;  // 259200, one month slice
inline constexpr int kMonths = 12;
inline constexpr int64_t kElementsPerYear = int64_t{kCells} * kMonths;  // 3110400

}  // namespace icecomp
