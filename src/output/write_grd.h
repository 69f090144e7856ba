// Byte-grid composite files (format: doc/formats.md, "Byte-grid composite
// files").
#pragma once

#include <array>
#include <vector>

#include "base/month_period.h"
#include "files/files.h"
#include "output/output_kind.h"
#include "store/composite_store.h"
#include "threads/month_companion.h"
#include "threads/worker_pool.h"

namespace icecomp {

// Writes to `file` one month record (date "15.MM.YYYY", CR LF, 180 rows of
// 1440 bytes each followed by CR LF) for every month of `months`. The byte
// of a cell is the low 8 bits of `mea`, the count capped at 255, or the
// stored `max`, `min` or `src`. `store` must hold the years of the months;
// `pool` cuts the records out of it while the last ones are written.
void write_grd(out_file& file, const composite_store& store, const std::vector<period_month>& months,
               int kind, worker_pool& pool);

// The files of the five kinds, by output_kind; a kind without a file is
// not written.
using grid_files = std::array<out_file*, 5>;
// Writes every file of `files` as write_grd does, all in one pass over the
// store: each month is cut into its five records at once, and the files
// get their records batch by batch, in the order of the kinds. A
// `companion` prepares each month beside the cut and is handed each batch
// after its records are written.
void write_grids(const grid_files& files, const composite_store& store,
                 const std::vector<period_month>& months, worker_pool& pool,
                 month_companion* companion = nullptr);

}  // namespace icecomp
