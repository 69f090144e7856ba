// The fixed geography of the example world: grid geometry, a land mask and
// the enclosed seas. It does not depend on the seed, so every input set
// shares the same coastlines and every chart of a cell agrees on its land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icecomp_example {

inline constexpr int grid_cols = 1440;
inline constexpr int composite_rows = 180;
inline constexpr int archive_rows = 181;  // the archive carries a row at 45.00 N
// Windows may reach south of the composite grid (their rows are dropped
// there), so the geography extends to the equator.
inline constexpr int geography_rows = 360;

// Centre of a grid cell in hundredths of a degree (1-based column and row).
constexpr int latitude_centi(int row) { return 9025 - 25 * row; }
constexpr int longitude_centi(int col) { return 25 * (col - 1); }

// A sea that freezes on its own schedule rather than with the open ocean at
// its longitude. Edges are ice-edge latitudes in hundredths of a degree; a
// summer edge north of the sea leaves it open.
struct enclosed_sea {
  int lon_west, lon_east, lat_south, lat_north;  // hundredths of a degree
  int winter_edge, summer_edge;
};
inline constexpr int enclosed_sea_count = 5;
extern const enclosed_sea enclosed_seas[enclosed_sea_count];

class geography {
 public:
  geography();
  bool land(int col, int row) const { return (at(col, row) & land_bit) != 0; }
  // A sea cell next to land, where fast ice forms.
  bool coast(int col, int row) const { return (at(col, row) & coast_bit) != 0; }
  // 0 for the open ocean, k for enclosed_seas[k - 1].
  int sea(int col, int row) const { return at(col, row) >> 4; }

 private:
  static constexpr uint8_t land_bit = 1;
  static constexpr uint8_t coast_bit = 2;
  static std::size_t index(int col, int row) {
    return static_cast<std::size_t>(row - 1) * grid_cols + static_cast<std::size_t>(col - 1);
  }
  uint8_t at(int col, int row) const { return cells_[index(col, row)]; }
  std::vector<uint8_t> cells_;
};

}  // namespace icecomp_example
