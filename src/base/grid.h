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

// One row of a byte file: the cells and a 2-byte field (CR LF on output).
inline constexpr int kRowBytes = kCols + 2;
// One dated record of a byte file: 10-byte date, 2-byte field, the rows.
inline constexpr int kDateBytes = 10;
inline constexpr int kHeadBytes = 12;
// One month record of a byte-grid composite: the head and 180 rows.
inline constexpr int64_t kGridRecordBytes = kHeadBytes + int64_t{kRows} * kRowBytes;  // 259572

}  // namespace icecomp
