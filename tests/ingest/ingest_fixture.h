// Run states and input files for the ingestion tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/data_def.h"

namespace icecomp::testing {

// A run state for the years yy_start..yy_end with the standard source code
// table, the store allocated and initialised, the counters zeroed and the
// console captured.
std::unique_ptr<data_def> make_state(int32_t yy_start, int32_t yy_end, int16_t nodata = 122);

// A control entry that takes every year.
ctl_entry make_entry(const std::string& fname, int8_t code, int32_t col0, int32_t row0, int32_t ncol,
                     int32_t nrow);

// `n` backspaces.
std::string backspaces(size_t n);

// The console text of one progress line.
std::string progress_text(const std::string& name, const std::string& iso_date);

// One blended archive record (1440 x 181 cells, CR LF after the date and
// after every row) with every cell `fill`.
std::string archive_record(const std::string& date, char fill);
// Sets cell (column i, row j), both 1-based, of an archive record.
void set_archive_cell(std::string& record, int i, int j, int8_t value);

// The cell of column i, row j (1-based) of a month slice.
inline const cell_stat& cell(const data_def& s, int i, int j, int mm, int32_t yy) {
  return s.pt.at(i, j, mm, yy);
}

}  // namespace icecomp::testing
