// The course of writing one CPT text file, shared by both writer variants;
// the variants differ only in how the lines reach the file (`Assembler`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ingest/progress.h"
#include "output/cpt_format.h"
#include "output/cpt_layout.h"
#include "output/month_period.h"
#include "output/output_kind.h"
#include "state/data_def.h"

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

  struct month {
    int32_t yy;
    int32_t mm;
  };
  std::vector<month> months;
  for_each_month(s, [&](int32_t yy, int32_t mm) { months.push_back({yy, mm}); });
  // The layout carries the date; one format at a time uses it.
  const auto format = [&](size_t k) {
    lay.set_date(months[k].yy, months[k].mm);
    assemblers[k % 2].format_month_block(lay, s.pt.slice(months[k].mm, months[k].yy));
  };
  worker_pool& pool = s.workers;
  if (!months.empty()) format(0);
  try {
    for (size_t k = 0; k < months.size(); ++k) {
      if (k + 1 < months.size()) pool.start(1, [&, k](int64_t) { format(k + 1); });
      assemblers[k % 2].write_block(s.unit_dat);
      show_progress(s.con, name, months[k].yy, months[k].mm, 15);
      pool.wait();
    }
  } catch (...) {
    // The next block may still be being formatted into an assembler of
    // this frame.
    pool.settle();
    throw;
  }
  s.unit_dat.close();
}

}  // namespace icecomp::cpt
