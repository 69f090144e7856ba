/*
 * Builds a month block in two steps: a line is laid out in `line_`, then its trimmed text is added
 * to `block_`, where lines collect until write_block hands them over and empties the block. The
 * header and opening lines skip the first step.
 */
#include "output/cpt_line_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/grid.h"
#include "output/cpt_format.h"

namespace icecomp::cpt {

line_buffer_assembler::line_buffer_assembler(const layout& lay)
    : line_(kLineBufferSize, ' '),
      block_(std::max(lay.block_size(), kNamespaceLine.size() + kFieldsLine.size() + 4)) {}

void line_buffer_assembler::blank_line() {
  // Clearing only the first `dirty_` characters is enough, provided that whoever fills the line
  // sets `dirty_` to its end before put_line.
  std::memset(line_.data(), ' ', dirty_);
  dirty_ = 0;
}

void line_buffer_assembler::put_line() {
  size_t end = dirty_;
  while (end > 0 && line_[end - 1] == ' ') --end;
  char* to = block_room(end + 2);
  std::memcpy(to, line_.data(), end);
  to[end] = '\r';
  to[end + 1] = '\n';
}

void line_buffer_assembler::put_text(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  char* to = block_room(end + 2);
  std::memcpy(to, text.data(), end);
  to[end] = '\r';
  to[end + 1] = '\n';
}

// The returned address holds only until the next call, since growing the block may move it.
char* line_buffer_assembler::block_room(size_t length) {
  // The block is sized for a month block; it grows only if more is ever
  // collected before a write.
  if (used_ + length > block_.size()) block_.resize(used_ + length);
  char* to = block_.data() + used_;
  used_ += length;
  return to;
}

void line_buffer_assembler::write_block(out_file& out) {
  out.write(block_.data(), used_);
  // The buffer keeps its size, so the next month starts at its front without a new allocation.
  used_ = 0;
}

void line_buffer_assembler::write_opening_lines(out_file& out) {
  put_text(kNamespaceLine);
  put_text(kFieldsLine);
  write_block(out);
}

void line_buffer_assembler::format_month_block(const layout& lay, const cell_stat* slice) {
  put_text(lay.header());

  blank_line();
  const std::string_view longitudes = lay.longitude_line();
  std::memcpy(line_.data(), longitudes.data(), longitudes.size());
  dirty_ = longitudes.size();
  put_line();

  for (int j = 1; j <= kRows; ++j) {
    blank_line();
    char* p = line_.data();
    const std::string_view label = lay.row_label(j);
    std::memcpy(p, label.data(), label.size());
    p = put_values(p + label.size(), slice + size_t(j - 1) * kCols, kCols, lay.kind());
    // A full row ends at 7 + 1440 * 5 = 7207, well inside the line buffer.
    dirty_ = static_cast<size_t>(p - line_.data());
    put_line();
  }
}

}  // namespace icecomp::cpt
