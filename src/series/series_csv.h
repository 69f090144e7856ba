// The series as CSV text (format: doc/formats.md, "Extent and area series").
#pragma once

#include <string>
#include <vector>

#include "series/series_accumulator.h"

namespace icecomp {

// The names of the per-source extent columns, in column order, for the
// codes that occur in any month: the services in the order of the source
// table, then the mixed code, then any other code ascending.
std::vector<std::string> source_column_names(const series_accumulator& series);

// Header line, then one row per month of the period; LF line ends. A month
// never added ends the run (the series would be incomplete).
std::string series_csv(const series_accumulator& series);

}  // namespace icecomp
