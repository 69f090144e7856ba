#include "geography.h"

#include "value_noise.h"

namespace icecomp_example {

// Baltic, White Sea, Hudson Bay, Gulf of St. Lawrence, Sea of Okhotsk with
// the northern Sea of Japan.
const enclosed_sea enclosed_seas[enclosed_sea_count] = {
    {900, 3100, 5300, 6650, 5900, 6900},    {3200, 4400, 6300, 6800, 6250, 6900},
    {26500, 28300, 5100, 6400, 5000, 6600}, {29000, 30000, 4500, 5200, 4550, 5400},
    {13500, 15700, 4300, 6200, 4500, 6300},
};

namespace {

constexpr uint64_t land_key = 0x1a2d5e1d;

int sea_at(int lon, int lat) {
  for (int k = 0; k < enclosed_sea_count; ++k) {
    const enclosed_sea& s = enclosed_seas[k];
    if (lon >= s.lon_west && lon < s.lon_east && lat >= s.lat_south && lat < s.lat_north) return k + 1;
  }
  return 0;
}

// Noise level above which a cell is land: the central Arctic is open
// ocean, the continents close in further south, the enclosed seas are
// mostly water.
int land_threshold(int lat, int sea) {
  if (sea != 0) return 760;
  if (lat >= 8400) return 900;
  if (lat >= 7600) return 640;
  if (lat >= 6600) return 560;
  return 500;
}

}  // namespace

geography::geography() : cells_(static_cast<std::size_t>(grid_cols) * geography_rows, 0) {
  // Continents from a coarse noise, ragged coasts from a fine one.
  const value_noise continents(land_key, 48, 16, geography_rows);
  const value_noise coasts(land_key + 1, 12, 6, geography_rows);
  for (int row = 1; row <= geography_rows; ++row) {
    for (int col = 1; col <= grid_cols; ++col) {
      const int lat = latitude_centi(row);
      const int sea = sea_at(longitude_centi(col), lat);
      const int noise = (2 * continents.at(col, row) + coasts.at(col, row)) / 3;
      uint8_t cell = static_cast<uint8_t>(sea << 4);
      if (noise > land_threshold(lat, sea)) cell |= land_bit;
      cells_[index(col, row)] = cell;
    }
  }
  for (int row = 1; row <= geography_rows; ++row) {
    for (int col = 1; col <= grid_cols; ++col) {
      if (land(col, row)) continue;
      const int west = col == 1 ? grid_cols : col - 1;
      const int east = col == grid_cols ? 1 : col + 1;
      const bool next_to_land = land(west, row) || land(east, row) || (row > 1 && land(col, row - 1)) ||
                                (row < geography_rows && land(col, row + 1));
      if (next_to_land) cells_[index(col, row)] |= coast_bit;
    }
  }
}

}  // namespace icecomp_example
