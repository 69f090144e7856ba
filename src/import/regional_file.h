// Records of a regional grid file (doc/formats.md, "Regional grid file";
// the layout: base/byte_grid_format.h): the date as DD.MM.YYYY, a line
// end, then the window's rows, each its columns' bytes and a line end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/chart_date.h"
#include "import/import_settings.h"

namespace icecomp::import {

struct grid_record {
  civil_date date;    // as the record's date text reads (day and month as written)
  std::string bytes;  // the whole record
};

// Bytes of one record of a window.
int64_t record_size(const grid_window& w);

// The record of `cells` (kCells bytes, the whole grid) cut to the window:
// file column c lands in column col0 + c (continuing at column 1 past
// 1440), file row r in row row0 + r.
std::string record_bytes(const civil_date& date, const std::vector<int8_t>& cells, const grid_window& w);

// Every record of an existing file of window `w`, in the file's order. A
// file whose length is not a whole number of records, or a record whose
// date does not read, ends the run naming the file.
std::vector<grid_record> read_records(const std::string& path, const grid_window& w);

}  // namespace icecomp::import
