// The statistics by data source at the end of the run log (format:
// doc/formats.md, "Run log").
#pragma once

#include "base/month_period.h"
#include "base/source_counts.h"
#include "files/run_log.h"

namespace icecomp {

// Appends the statistics to `log`: the title, label and code lines, the
// period line (the counts of every year), the twelve decade lines
// 1901-1910 .. 2011-2020 and the 120 year lines, one count field per
// service in the order of the source table.
void write_src_stat(run_log& log, const source_counts& counts, const composite_period& period);

}  // namespace icecomp
