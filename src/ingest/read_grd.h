// Regional grid ingestion: folds one regional grid file into the store and
// the source counts (format: doc/formats.md, "Regional grid file").
#pragma once

#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/ctl_entry.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "files/file_system.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp {

// Reads every record of entry.fname (12 + (ncol + 2) * nrow bytes each; a
// record cut short at the end is not used), takes those whose year lies in
// the period's years and in the entry's yy_first..yy_last, places them
// through the window (wrapping past column 1440, dropping rows past 180),
// screens them and folds the accepted cells into `store` for the record's
// month and year under the entry's source code (a cell that already has
// another code gets the mixed-source code). Writes an empty console line
// first and a progress line per record taken.
// Ends the run (fatal_error) on a missing or unreadable file, a date that is
// not three integers, a month outside 1..12 in a record taken, and a cell
// whose count or sum would pass 32767 within one month.
struct grid_file_result {
  int32_t taken = 0;      // records taken: the run log's grid count
  size_t tail_bytes = 0;  // bytes of a record cut short at the end, ignored
};
// Months fold at the same time on the threads of `pool`; the records of
// one month in file order, and the progress lines, counts and errors come
// as if the records were folded one by one.
grid_file_result read_grd(const ctl_entry& entry, const composite_period& period, missing_code nodata,
                          composite_store& store, source_counts& counts, console& con, file_system& fs,
                          worker_pool& pool);
// The same on the calling thread alone.
grid_file_result read_grd(const ctl_entry& entry, const composite_period& period, missing_code nodata,
                          composite_store& store, source_counts& counts, console& con,
                          file_system& fs = disk());

// The 45-character grid count line of a file, without its line end.
std::string grid_count_line(const std::string& fname, int32_t count);

}  // namespace icecomp
