// The statistics by data source at the end of the run log (format:
// doc/formats.md, "Run log").
#pragma once

#include "base/month_period.h"
#include "base/source_counts.h"
#include "files/run_log.h"

namespace icecomp {

// Appends the statistics to `log`: the title, label and code lines, the
// period line (the counts of every year of the table), the decade lines
// and the year lines, one count field per service in the order of the
// source table. The table holds the years 1901..2020 (twelve decade lines
// 1901-1910 .. 2011-2020 and 120 year lines), widened to
// min(1901, first year)..max(2020, last year) for a non-empty period that
// reaches past them; its decades start at 1901 + 10k (1841-1850, 2021-2030)
// and each sums the years it shares with the table.
void write_src_stat(run_log& log, const source_counts& counts, const composite_period& period);

}  // namespace icecomp
