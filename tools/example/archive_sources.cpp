#include "archive_sources.h"

#include <array>

#include "geography.h"
#include "random.h"

namespace icecomp_example {

namespace {

struct sector_contributors {
  uint8_t before;  // main contributor up to `until`
  int until;
  uint8_t after;   // main contributor from `until` + 1
  uint8_t second;  // contributor of the patches
};

// From 0 E eastward, 30 degrees each.
constexpr sector_contributors sectors[12] = {
    {40, 1952, 10, 40},  {40, 1932, 120, 80}, {60, 1932, 120, 60}, {80, 1932, 120, 80},
    {70, 1932, 120, 70}, {70, 1949, 30, 20},  {80, 1949, 30, 80},  {30, 1952, 90, 30},
    {50, 1957, 110, 50}, {60, 1957, 110, 60}, {10, 1901, 10, 40},  {10, 1959, 50, 70},
};

// Baltic, White Sea, Hudson Bay, Gulf of St. Lawrence, Sea of Okhotsk.
constexpr sector_contributors seas[enclosed_sea_count] = {
    {100, 9999, 100, 60}, {40, 1932, 120, 80}, {60, 1957, 110, 50}, {110, 9999, 110, 50}, {80, 1929, 20, 80},
};

constexpr sector_contributors pole{70, 1953, 50, 80};
constexpr int pole_lat = 8600;

constexpr uint64_t patch_key = 0x5a7c4;
constexpr uint64_t border_key = 0xb0dde2;

// Sector borders are ragged: each row shifts them by up to 8 columns.
const std::array<int, geography_rows>& border_shift() {
  static const std::array<int, geography_rows> shift = [] {
    std::array<int, geography_rows> s{};
    for (int row = 1; row <= geography_rows; ++row) {
      s[row - 1] = hashed_range(hash_keys(border_key, static_cast<uint64_t>(row)), -8, 8);
    }
    return s;
  }();
  return shift;
}

}  // namespace

archive_sources::archive_sources(uint64_t seed, int year, int month)
    : year_(year),
      patches_(hash_keys(seed, patch_key, static_cast<uint64_t>(year), static_cast<uint64_t>(month)), 24, 8,
               archive_rows) {}

uint8_t archive_sources::at(int col, int row, int sea) const {
  const sector_contributors* who;
  if (sea != 0) {
    who = &seas[sea - 1];
  } else if (latitude_centi(row) >= pole_lat) {
    who = &pole;
  } else {
    const int shifted = (col - 1 + border_shift()[row - 1] + grid_cols) % grid_cols;
    who = &sectors[shifted / 120];
  }
  if (patches_.at(col, row) > 700) return who->second;
  return year_ <= who->until ? who->before : who->after;
}

}  // namespace icecomp_example
