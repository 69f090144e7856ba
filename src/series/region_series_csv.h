// The regional series as CSV text (format: doc/formats.md, "Regional
// series").
#pragma once

#include <string>

#include "series/region_series.h"

namespace icecomp {

// Header line, then per month of the period one row for the whole grid and
// one per region, ascending by code; LF line ends. A month never added ends
// the run.
std::string region_series_csv(const region_accumulator& regions);

}  // namespace icecomp
