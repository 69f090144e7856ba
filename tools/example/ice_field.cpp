#include "ice_field.h"

#include "calendar.h"
#include "random.h"

namespace icecomp_example {

namespace {

// Winter and summer edges of the open ocean by longitude (degrees east,
// hundredths of a degree north), between which the edge of each column is
// interpolated.
struct edge_point {
  int lon;
  int winter;
  int summer;
};
constexpr edge_point edge_points[] = {
    {0, 7200, 8000},   {20, 7500, 8100},  {40, 7000, 8000},  {60, 6800, 7800},  {100, 7000, 7700},
    {130, 6600, 7500}, {160, 6000, 7300}, {190, 5900, 7200}, {215, 6500, 7300}, {240, 6200, 7300},
    {270, 5800, 7200}, {290, 5300, 7300}, {305, 5900, 7500}, {330, 6400, 7600}, {360, 7200, 8000},
};

struct column_edges {
  std::array<int, grid_cols> winter{};
  std::array<int, grid_cols> summer{};
  column_edges() {
    for (int col = 1; col <= grid_cols; ++col) {
      const int lon = longitude_centi(col);
      int k = 0;
      while (edge_points[k + 1].lon * 100 <= lon) ++k;
      const edge_point& a = edge_points[k];
      const edge_point& b = edge_points[k + 1];
      const int span = (b.lon - a.lon) * 100;
      const int f = lon - a.lon * 100;
      winter[col - 1] = a.winter + (b.winter - a.winter) * f / span;
      summer[col - 1] = a.summer + (b.summer - a.summer) * f / span;
    }
  }
};

const column_edges& base_edges() {
  static const column_edges edges;
  return edges;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// A quantity of the weather that drifts smoothly: random values at knots
// every `period` days, linearly interpolated in between.
int drifting(uint64_t seed, uint64_t what, int64_t day, int period, int amplitude) {
  const int64_t knot = floor_div(day, period);
  const int f = static_cast<int>(day - knot * period);
  const int a = hashed_range(hash_keys(seed, what, static_cast<uint64_t>(knot)), -amplitude, amplitude);
  const int b = hashed_range(hash_keys(seed, what, static_cast<uint64_t>(knot + 1)), -amplitude, amplitude);
  return (a * (period - f) + b * f) / period;
}

constexpr uint64_t key_year_anomaly = 1;
constexpr uint64_t key_week_anomaly = 2;
constexpr uint64_t key_long_wave = 3;
constexpr uint64_t key_short_wave = 4;
constexpr uint64_t key_wave_phase = 5;

}  // namespace

int wave(int phase) {
  const int t = phase & 4095;
  const int u = t & 2047;
  const int half = u * (2048 - u) / 1024;
  return t < 2048 ? half : -half;
}

ice_day::ice_day(uint64_t seed, int64_t day) {
  const civil_date date = date_of_day(day);
  // The greatest extent comes around day 75 of the year.
  const int season_phase = (day_of_year(date) - 75) * 4096 / 365;
  winter_weight_ = (1024 + wave(season_phase + 1024)) / 2;

  const int year_anomaly =
      hashed_range(hash_keys(seed, key_year_anomaly, static_cast<uint64_t>(date.year)), -120, 120);
  const int week_anomaly = drifting(seed, key_week_anomaly, day, 7, 80);
  // The retreat of recent decades, strongest at the summer minimum.
  const int retreat = date.year > 1979 ? (date.year - 1979) * 4 * (2048 - winter_weight_) / 1024 : 0;
  const int shift = year_anomaly + week_anomaly + retreat;

  // Planetary waves bend the edge north and south along the circle.
  const int long_amplitude = drifting(seed, key_long_wave, day, 10, 150);
  const int short_amplitude = drifting(seed, key_short_wave, day, 6, 80);
  const uint64_t phases = hash_keys(seed, key_wave_phase, static_cast<uint64_t>(date.year));
  const int long_phase = static_cast<int>(phases & 4095);
  const int short_phase = static_cast<int>((phases >> 12) & 4095);
  const column_edges& base = base_edges();
  for (int col = 1; col <= grid_cols; ++col) {
    const int x = (col - 1) * 4096 / grid_cols;
    const int bend =
        (long_amplitude * wave(3 * x + long_phase) + short_amplitude * wave(7 * x + short_phase)) / 1024;
    weather_[col - 1] = shift + bend;
    const int mean =
        base.summer[col - 1] + (base.winter[col - 1] - base.summer[col - 1]) * winter_weight_ / 1024;
    open_edge_[col - 1] = mean + weather_[col - 1];
  }
  for (int k = 1; k <= enclosed_sea_count; ++k) {
    const enclosed_sea& s = enclosed_seas[k - 1];
    sea_edge_[k] = s.summer_edge + (s.winter_edge - s.summer_edge) * winter_weight_ / 1024;
  }
}

int concentration(int north_of_edge, int marginal_zone, int winter_weight, int noise) {
  if (north_of_edge <= 0) return 0;
  int c;
  if (north_of_edge < marginal_zone) {
    c = 10 + 80 * north_of_edge / marginal_zone;
  } else {
    // Pack ice closes up within three degrees of the marginal zone; in
    // summer melt and leads keep it a little open.
    const int top = 100 - 12 * (1024 - winter_weight) / 1024;
    const int inside = north_of_edge - marginal_zone;
    c = inside >= 300 ? top : top - (top - 90) * (300 - inside) / 300;
  }
  c += noise;
  return c < 1 ? 1 : (c > 100 ? 100 : c);
}

}  // namespace icecomp_example
