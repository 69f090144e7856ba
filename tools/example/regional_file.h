// Writes the grid file of one chart series.
#pragma once

#include <string>

#include "chart_series.h"
#include "file_summary.h"
#include "geography.h"
#include "options.h"

namespace icecomp_example {

// Writes `dir`/`series.file_name`: the series' charts of the years of
// `options` (an empty file when it has none then), one record per chart.
file_summary write_regional_file(const std::string& dir, const chart_series& series, const geography& geo,
                                 const generator_options& options);

}  // namespace icecomp_example
