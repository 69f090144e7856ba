#include "import/regional_file.h"

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"
#include "base/files.h"
#include "base/grid_geometry.h"
#include "ingest/record_date.h"

namespace icecomp::import {

int64_t record_size(const grid_window& w) { return kHeadBytes + (int64_t{w.ncol} + 2) * w.nrow; }

std::string record_bytes(const civil_date& d, const std::vector<int8_t>& cells, const grid_window& w) {
  std::string out;
  out.reserve(size_t(record_size(w)));
  const char date[kDateBytes] = {
      char('0' + d.day / 10),         char('0' + d.day % 10),        '.',
      char('0' + d.month / 10),       char('0' + d.month % 10),      '.',
      char('0' + d.year / 1000 % 10), char('0' + d.year / 100 % 10), char('0' + d.year / 10 % 10),
      char('0' + d.year % 10)};
  out.append(date, kDateBytes);
  out += "\r\n";
  for (int r = 0; r < w.nrow; ++r) {
    const int row = w.row0 + r + 1;
    for (int c = 0; c < w.ncol; ++c) {
      const int column = (w.col0 + c) % kCols + 1;
      out.push_back(static_cast<char>(cells[size_t(grid_cell{column, row}.index())]));
    }
    out += "\r\n";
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
