/*
 * Picks a round step no smaller than the range split into most - 1 gaps, then lists its multiples.
 */
#include "map/axis_ticks.h"

#include <cmath>

namespace icecomp::map {

std::vector<double> axis_ticks(double low, double high, int most) {
  std::vector<double> ticks;
  if (!(high > low) || most < 2) {
    ticks.push_back(low);
    return ticks;
  }
  // For 0 to 100 with most 6, rough is 20 and power 10; factor 2 gives step 20 and the ticks 0,
  // 20, 40, 60, 80, 100.
  const double rough = (high - low) / (most - 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  // A little slack so that rounding keeps the ends.
  const double slack = step * 1e-9;
  const double first = std::ceil((low - slack) / step);
  for (int k = 0;; ++k) {
    const double t = (first + k) * step;
    if (t > high + slack) break;
    ticks.push_back(std::abs(t) < slack ? 0.0 : t);
  }
  return ticks;
}

}  // namespace icecomp::map
