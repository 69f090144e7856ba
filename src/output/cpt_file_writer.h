// The course of writing one CPT text file, shared by both writer variants;
// the variants differ only in how the lines reach the file (`Assembler`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/progress.h"
#include "output/cpt_format.h"
#include "output/cpt_layout.h"
#include "base/month_period.h"
#include "output/output_kind.h"
#include "base/data_def.h"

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
void write_cpt_file(data_def& s, const std::string& name, int kind) {
  const std::string where = "CPT text composite file";
  require_output_kind(kind, where, name);
  layout lay(s.nodata, kind);
  // Closes the byte-grid file still open on the channel.
  s.unit_dat.open(name, where);
  Assembler assemblers[2] = {Assembler(lay), Assembler(lay)};
  assemblers[0].write_opening_lines(s.unit_dat);

  const std::vector<period_month> months = months_of_period(s.period());
  // The layout carries the date; one month is formatted at a time.
  s.workers.pipeline(
      months.size(), [](size_t) { return int64_t{1}; },
      [&](size_t k, int64_t) {
        lay.set_date(months[k].yy, months[k].mm);
        assemblers[k % 2].format_month_block(lay, s.pt.slice(months[k].mm, months[k].yy));
      },
      [&](size_t k) {
        assemblers[k % 2].write_block(s.unit_dat);
        show_progress(s.con, name, months[k].yy, months[k].mm, 15);
      });
  s.unit_dat.close();
}

}  // namespace icecomp::cpt
