/*
 * Collects CR LF text records in one buffer, which flush writes out and marks empty. The assembler
 * reserves a record per data row and formats straight into it, with no line buffer between and no
 * trimming of blanks.
 */
#include "output/cpt_record_writer.h"

#include <algorithm>
#include <cstring>

#include "base/grid.h"
#include "output/cpt_format.h"

namespace icecomp::cpt {

void record_writer::put_records(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    std::memcpy(put_record(text.size()), text.data(), text.size());
  }
}

// The record end is written before the caller fills in the text. The address holds only until the
// next call, which may move the buffer.
char* record_writer::put_record(size_t length) {
  // The buffer is sized for a month block; it grows only if a caller ever
  // collects more between flushes.
  if (used_ + length + 2 > buffer_.size()) buffer_.resize(used_ + length + 2);
  char* text = buffer_.data() + used_;
  used_ += length;
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
  return text;
}

void record_writer::flush(out_file& out) {
  out.write(buffer_.data(), used_);
  used_ = 0;
}

record_assembler::record_assembler(const layout& lay)
    : records_(std::max(lay.block_size(), kNamespaceLine.size() + kFieldsLine.size() + 4)) {}

void record_assembler::write_opening_lines(out_file& out) {
  records_.put_records({kNamespaceLine, kFieldsLine});
  records_.flush(out);
}

void record_assembler::format_month_block(const layout& lay, const cell_stat* slice) {
  records_.put_records({lay.header(), lay.longitude_line()});
  for (int j = 1; j <= kRows; ++j) {
    char* row = records_.put_record(kRowLength);
    const std::string_view label = lay.row_label(j);
    std::memcpy(row, label.data(), label.size());
    // Label and values fill all 7 + 7200 characters of the record, so nothing of the block
    // formatted before shows through.
    put_values(row + label.size(), slice + size_t(j - 1) * kCols, kCols, lay.kind());
  }
}

}  // namespace icecomp::cpt
