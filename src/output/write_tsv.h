// CPT (version 10) text composites. Both variants write identical bytes.
#pragma once

#include <string>

#include "base/data_def.h"

namespace icecomp {

// Write the component of `kind` (0..4) of every month of the composite
// period to the CPT file `name`: the namespace and field-count lines, then
// per month the header line (its missing value the one the file's empty
// cells carry), the longitude line and 180 data rows, every line ending in
// CR LF. Opening the file on unit_dat closes the byte-grid file still open
// there; the CPT file is closed before returning. Each month block is
// followed by its progress line on the console. `pt` must hold the years of
// the period. write_tsv1 assembles each line in a blank-filled line buffer
// and trims it, write_tsv2 writes each line as a text record.
void write_tsv1(data_def& s, const std::string& name, int kind);
void write_tsv2(data_def& s, const std::string& name, int kind);

}  // namespace icecomp
