// Blended archive ingestion: fills cells that are still empty, for years up
// to 1971, from a concentration file and a source file paired by record
// (format: doc/formats.md, "Blended archive").
#pragma once

#include <string>

#include "base/console.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "files/file_system.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp {

// The archive's two files, read from the working directory.
inline constexpr const char* kArchiveConcentrations = "mosaic_blended.dat";
inline constexpr const char* kArchiveSources = "mosaic_blended.src";

// How the archive's cells are taken: the missing-value code and whether the
// Varsk cells (raw source byte 40) are.
struct archive_rules {
  missing_code nodata;
  bool take_varsk = false;
};

// Reads the records of `dat_name` (concentrations) and `src_name` (raw
// source bytes), 12 + 1442 * 181 bytes each, in pairs by position until
// either file ends. A pair whose year (from the concentration record) lies
// in the period's years and is at most 1971 fills every cell of rows 1..180
// that has no observation yet in its month, with the screened concentration
// and the translated source code (see archive_code_table), and counts it in
// `counts` (codes outside 0..200 are not counted). Writes an empty console
// line first and a progress line per pair taken.
// Ends the run (fatal_error) on a missing or unreadable file, a date that is
// not three integers, and a month outside 1..12 in a pair taken.
struct archive_result {
  size_t dat_tail_bytes = 0;   // of a record cut short at the end of the .dat
  size_t src_tail_bytes = 0;   // ... and of the .src
  bool sources_short = false;  // the .src ran out before the .dat
};
// Months fill at the same time on the threads of `pool`, the records of
// one month in file order; progress lines, counts and errors come as if the
// records were read one by one.
archive_result read_bld(const std::string& dat_name, const std::string& src_name,
                        const composite_period& period, const archive_rules& rules, composite_store& store,
                        source_counts& counts, console& con, file_system& fs, worker_pool& pool);
// The same on the calling thread alone.
archive_result read_bld(const std::string& dat_name, const std::string& src_name,
                        const composite_period& period, const archive_rules& rules, composite_store& store,
                        source_counts& counts, console& con, file_system& fs = disk());

}  // namespace icecomp
