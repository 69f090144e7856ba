// The course of writing one CPT text file, shared by both writer variants;
// the variants differ only in how the lines reach the file (`Assembler`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/progress.h"
#include "output/cpt_format.h"
#include "output/cpt_layout.h"
#include "output/output_kind.h"
#include "output/write_tsv.h"

namespace icecomp::cpt {

// `Assembler(const layout&)` sets up its buffers once for the file;
// `write_opening_lines(out)` writes lines 1 and 2; `format_month_block(lay,
// slice)` assembles one month block in memory from the layout's header and
// labels and the cells of a month slice of the store (kCells, column
// fastest), and `write_block(out)` writes it.
//
// Two assemblers take turns: while the main thread writes one month's
// block, a helper of the pool formats the next month's into the other, so
// the formatting hides behind the writes. The blocks still reach the file
// one after the other, in order, from this thread.
template <class Assembler>
void write_cpt_file(out_file& file, const cpt_job& job, worker_pool& pool, console& con) {
  require_output_kind(job.kind, file.where(), file.name());
  layout lay(job.nodata, job.kind);
  Assembler assemblers[2] = {Assembler(lay), Assembler(lay)};
  assemblers[0].write_opening_lines(file);

  const std::vector<period_month>& months = job.months;
  // The layout carries the date; one month is formatted at a time.
  pool.pipeline(
      months.size(), [](size_t) { return int64_t{1}; },
      [&](size_t k, int64_t) {
        lay.set_date(months[k].yy, months[k].mm);
        assemblers[k % 2].format_month_block(lay, job.store.slice(months[k].mm, months[k].yy));
      },
      [&](size_t k) {
        assemblers[k % 2].write_block(file);
        show_progress(con, file.name(), months[k].yy, months[k].mm, 15);
      });
}

}  // namespace icecomp::cpt
