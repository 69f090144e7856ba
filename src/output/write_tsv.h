// CPT (version 10) text composites (format: doc/formats.md, "CPT text
// composite files"). Both variants write identical bytes.
#pragma once

#include <vector>

#include "base/console.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "files/files.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp {

// Writes the component of `kind` (0..4) of every month of `months` to the
// CPT file `file`: the namespace and field-count lines, then per month the
// header line (its missing value the one the file's empty cells carry), the
// longitude line and 180 data rows, every line ending in CR LF. Each month
// block is followed by its progress line (the file's name and the month's
// 15th) on `con`. `store` must hold the years of the months. write_tsv1
// assembles each line in a blank-filled line buffer and trims it,
// write_tsv2 writes each line as a text record.
struct cpt_job {
  const composite_store& store;
  const std::vector<period_month>& months;
  missing_code nodata;
  int kind;
};
void write_tsv1(out_file& file, const cpt_job& job, worker_pool& pool, console& con);
void write_tsv2(out_file& file, const cpt_job& job, worker_pool& pool, console& con);

}  // namespace icecomp
