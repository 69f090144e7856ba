// The course of writing one CPT text file, shared by both writer variants;
// the variants differ only in how the lines reach the file (`Assembler`).
#pragma once

#include <cstdint>
#include <string>

#include "ingest/progress.h"
#include "output/cpt_format.h"
#include "output/cpt_layout.h"
#include "output/month_period.h"
#include "output/output_kind.h"
#include "state/data_def.h"

namespace icecomp::cpt {

// `Assembler(const layout&)` sets up its buffers once for the file;
// `write_opening_lines(out)` writes lines 1 and 2; `write_month_block(lay,
// slice, out)` writes one month block from the layout's header and labels
// and the cells of a month slice of the store (kCells, column fastest).
template <class Assembler>
void write_cpt_file(data_def& s, const std::string& name, int kind) {
  const std::string where = "CPT text composite file";
  require_output_kind(kind, where, name);
  layout lay(s.nodata, kind);
  // Closes the byte-grid file still open on the channel.
  s.unit_dat.open(name, where);
  Assembler assembler(lay);
  assembler.write_opening_lines(s.unit_dat);
  for_each_month(s, [&](int32_t yy, int32_t mm) {
    lay.set_date(yy, mm);
    assembler.write_month_block(lay, s.pt.slice(mm, yy), s.unit_dat);
    show_progress(s.con, name, yy, mm, 15);
  });
  s.unit_dat.close();
}

}  // namespace icecomp::cpt
