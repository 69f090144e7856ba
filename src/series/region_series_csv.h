// The regional series as CSV text (format: doc/formats.md, "Regional
// series").
#pragma once

#include <string>

#include "series/region_series.h"
#include "series/series_accumulator.h"

namespace icecomp {

// Header line, then per month of the period one row for the whole grid,
// the series' own sums, and one per region, ascending by code; LF line
// ends. `series` and `regions` must cover the same months; a month never
// added to either ends the run.
std::string region_series_csv(const series_accumulator& series, const region_accumulator& regions);

}  // namespace icecomp
