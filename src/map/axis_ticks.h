// Round tick values for an axis or a legend bar.
#pragma once

#include <vector>

namespace icecomp::map {

// The multiples of a step of 1, 2 or 5 times a power of ten that lie in
// [low, high], the step chosen so that there are at most `most` of them
// (and at least 2 where the range allows).
std::vector<double> axis_ticks(double low, double high, int most);

}  // namespace icecomp::map
