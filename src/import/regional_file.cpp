/*
 * Cuts a window out of the whole grid into one record of fixed size, and splits an existing file
 * back into such records. Writing and reading both take the length from record_size, so a file
 * divides correctly only under the window it was written with. Cell bytes pass through unchanged.
 */
#include "import/regional_file.h"

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "files/files.h"
#include "ingest/record_date.h"

namespace icecomp::import {

int64_t record_size(const grid_window& w) { return window_record_bytes(w.ncol, w.nrow); }

std::string record_bytes(const civil_date& d, const std::vector<int8_t>& cells, const grid_window& w) {
  std::string out;
  out.reserve(size_t(record_size(w)));
  out += record_date_text(d.year, d.month, d.day);
  out += kRecordLineEnd;
  for (int r = 0; r < w.nrow; ++r) {
    const int row = w.row0 + r + 1;
    for (int c = 0; c < w.ncol; ++c) {
      // Columns count from 1 and wrap: with col0 1438 of 1440, c = 1 gives column 1440 and c = 2
      // gives column 1. Rows do not wrap.
      const int column = (w.col0 + c) % kCols + 1;
      out.push_back(static_cast<char>(cells[size_t(grid_cell{column, row}.index())]));
    }
    out += kRecordLineEnd;
  }
  return out;
}

std::vector<grid_record> read_records(const std::string& path, const grid_window& w) {
  in_file file;
  file.open(path, "regional grid file");
  const size_t size = size_t(record_size(w));
  std::vector<grid_record> records;
  std::string block(size, '\0');
  for (int64_t k = 1;; ++k) {
    const size_t got = file.read(block.data(), size);
    if (got == 0) break;
    // No bytes at a record's start is the normal end; a partial block means the window does not
    // fit the file.
    if (got < size) {
      fail(path, "Ends in a record cut short: its length is not a whole number of records of the window " +
                     std::to_string(w.col0) + "," + std::to_string(w.row0) + "," + std::to_string(w.ncol) +
                     "," + std::to_string(w.nrow) + "; give the window it was written with");
    }
    const record_date d = read_record_date(path, k, block.data());
    records.push_back({{d.year, d.month, d.day}, block});
  }
  file.close();
  return records;
}

}  // namespace icecomp::import
