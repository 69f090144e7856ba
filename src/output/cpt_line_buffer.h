// Line assembly of the first CPT writer variant: each line is formatted into
// a blank-filled line buffer of 12000 characters, and its text up to the
// last non-blank character, followed by CR LF, goes to a plain byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/cell_stat.h"
#include "files/files.h"
#include "output/cpt_layout.h"

namespace icecomp::cpt {

class line_buffer_assembler {
 public:
  // Sizes the month block buffer for `lay`; nothing is allocated later.
  explicit line_buffer_assembler(const layout& lay);

  void write_opening_lines(out_file& out);
  // Assembles the whole month block in memory, to be written in one call by
  // write_block. Touches nothing but this assembler, `lay` and `slice`.
  void format_month_block(const layout& lay, const cell_stat* slice);
  void write_block(out_file& out);

 private:
  static constexpr size_t kLineBufferSize = 12000;

  // Makes the whole line buffer blank.
  void blank_line();
  // Appends the line buffer's text up to its last non-blank character, then
  // CR LF, to the block.
  void put_line();
  // Appends `text` without trailing blanks, then CR LF, to the block.
  void put_text(std::string_view text);
  // Room for `length` more bytes in the block.
  char* block_room(size_t length);

  std::vector<char> line_;
  // line_[dirty_..) is blank: only what the last line wrote needs blanking
  // again, and the search for the last non-blank starts there.
  size_t dirty_ = 0;
  std::vector<char> block_;
  size_t used_ = 0;
};

}  // namespace icecomp::cpt
