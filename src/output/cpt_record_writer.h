// Line assembly of the second CPT writer variant: the file is a sequence of
// text records, each written as formatted and ended by CR LF. Records are
// collected in memory and handed to the file a month block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/cell_stat.h"
#include "files/files.h"
#include "output/cpt_layout.h"

namespace icecomp::cpt {

// Text records bound for one file.
class record_writer {
 public:
  // Room for `capacity` bytes of records and record ends between flushes.
  explicit record_writer(size_t capacity) : buffer_(capacity) {}

  // One output operation of one record per text.
  void put_records(std::initializer_list<std::string_view> texts);
  // One output operation of one record of `length` characters, which the
  // caller formats in place at the returned address.
  char* put_record(size_t length);
  // Hands the records collected so far to `out` in one write.
  void flush(out_file& out);

 private:
  std::vector<char> buffer_;
  size_t used_ = 0;
};

class record_assembler {
 public:
  explicit record_assembler(const layout& lay);

  void write_opening_lines(out_file& out);
  // Collects the records of a month block, to be written in one call by
  // write_block. Touches nothing but this assembler, `lay` and `slice`.
  void format_month_block(const layout& lay, const cell_stat* slice);
  void write_block(out_file& out) { records_.flush(out); }

 private:
  record_writer records_;
};

}  // namespace icecomp::cpt
