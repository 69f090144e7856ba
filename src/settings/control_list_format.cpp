/*
 * Splits a control list into lines, turns the entry lines into checked entries, and writes an
 * entry back as a line that the same reading accepts. Bytes flow from the source through a fixed
 * block into one line at a time, and from there through the free-format reader and the range
 * checks. The field order and the line length limit are shared by reading and writing, so a change
 * to one side needs the same change on the other.
 */
#include "settings/control_list_format.h"

#include <algorithm>
#include <cstring>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/grid.h"
#include "settings/free_format.h"

namespace icecomp {

namespace {

constexpr size_t kBlockBytes = 65536;

// Characters past the limit are dropped while the reader goes on to the line end, so the byte
// offsets still cover the full line.
void keep(std::string& line, char c) {
  if (line.size() < kControlLineChars) line.push_back(c);
}

[[noreturn]] void field_outside(const std::string& where, const char* field, int64_t value, int64_t lo,
                                int64_t hi) {
  fail(where, std::string("Field '") + field + "' = " + std::to_string(value) + " lies outside " +
                  std::to_string(lo) + ".." + std::to_string(hi));
}

[[noreturn]] void field_below(const std::string& where, const char* field, int64_t value, int64_t lo) {
  fail(where,
       std::string("Field '") + field + "' = " + std::to_string(value) + " lies below " + std::to_string(lo));
}

// Rows past the last one are merely dropped, so row0 has no upper limit.
void check_entry(const ctl_entry& e, const std::string& where) {
  if (e.fname.empty()) fail(where, "Entry without a file name");
  // The system would take the name only up to the NUL: another file.
  if (e.fname.find('\0') != std::string::npos) fail(where, "File name holds a NUL byte");
  if (e.src_code < 0) field_below(where, "src_code", e.src_code, 0);
  if (e.col0 < 0 || e.col0 > kCols - 1) field_outside(where, "col0", e.col0, 0, kCols - 1);
  if (e.ncol < 1 || e.ncol > kCols) field_outside(where, "ncol", e.ncol, 1, kCols);
  if (e.row0 < 0) field_below(where, "row0", e.row0, 0);
  if (e.nrow < 1) field_below(where, "nrow", e.nrow, 1);
}

}  // namespace

ctl_line_reader::ctl_line_reader(byte_source source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), block_(kBlockBytes) {}

ctl_line_reader::byte_source ctl_line_reader::text_source(std::string_view text) {
  // The position lives in the function object itself, so each call carries on where the last one
  // stopped, and returns 0 once the text is used up.
  return [text, at = size_t{0}](char* data, size_t size) mutable {
    const size_t n = std::min(size, text.size() - at);
    std::memcpy(data, text.data() + at, n);
    at += n;
    return n;
  };
}

bool ctl_line_reader::refill() {
  if (eof_) return false;
  // Runs only when the block is used up, so after 256 full blocks of 65536 bytes the limit is
  // reached and the next refill ends the run.
  if (taken_ >= static_cast<size_t>(kMostControlListBytes)) {
    fail(printable(name_), "The control list is longer than 16 MB; give a control list of at most " +
                               std::to_string(kMaxEntries) + " entries");
  }
  size_ = source_(block_.data(), block_.size());
  pos_ = 0;
  // A short block marks the end, so the source is not asked again. A list that exactly fills its
  // last block takes one more call, which delivers 0 bytes.
  if (size_ < block_.size()) eof_ = true;
  return size_ > 0;
}

// A CR is held back until the next byte shows whether it belongs to the line end. For "ab", CR, LF
// at offset 0, four bytes are taken, the text is "ab", end is 4 - 1 - 1 = 2 and the next line
// begins at 4. After a final LF no further empty line is reported, because no byte was seen.
bool ctl_line_reader::next(ctl_line& line) {
  line.text.clear();
  line.number = ++line_no_;
  line.begin = taken_;
  bool any = false;  // a byte of this line (or its LF) was seen
  bool pending_cr = false;
  for (;;) {
    if (pos_ == size_ && !refill()) {
      if (pending_cr) keep(line.text, '\r');  // a CR is dropped only before an LF
      line.end = taken_;
      return any;
    }
    any = true;
    const char c = block_[pos_++];
    ++taken_;
    if (c == '\n') {
      line.end = taken_ - 1 - (pending_cr ? 1 : 0);
      return true;
    }
    if (pending_cr) keep(line.text, '\r');
    pending_cr = c == '\r';
    if (!pending_cr) keep(line.text, c);
  }
}

bool is_entry_line(std::string_view text) {
  const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  // The blank test comes first, so text[0] is never read from an empty line. A ';' after leading
  // spaces does not make a comment.
  return !blank && text[0] != ';';
}

ctl_entry read_entry_line(std::string_view text, const std::string& where) {
  ctl_entry e;
  // The order here is the order of the items in the line, and entry_line writes the same one: row0
  // stands before ncol.
  const ff_target targets[] = {
      ff_target::of(e.fname), ff_target::of(e.col0),     ff_target::of(e.row0),     ff_target::of(e.ncol),
      ff_target::of(e.nrow),  ff_target::of(e.src_code), ff_target::of(e.yy_first), ff_target::of(e.yy_last),
  };
  read_free_format(text, targets, where);
  check_entry(e, where);
  return e;
}

std::vector<listed_entry> read_listed_entries(ctl_line_reader& lines, const std::string& name) {
  std::vector<listed_entry> entries;
  ctl_line line;
  while (lines.next(line)) {
    if (!is_entry_line(line.text)) continue;
    const std::string where = printable(name) + ":" + std::to_string(line.number);
    // Tested before the line is parsed, so a surplus entry is reported as such even if it is also
    // malformed.
    if (entries.size() == kMaxEntries) fail(where, "More than 20 entries in the control list");
    entries.push_back({read_entry_line(line.text, where), line});
  }
  return entries;
}

std::string entry_line(const ctl_entry& e) {
  if (trim_trailing_blanks(e.fname).size() != e.fname.size()) {
    fail(printable(e.fname), "File name ends in a blank, which the control list drops; rename the file");
  }
  // Quoted, the quote doubled inside: a name may hold blanks, commas,
  // slashes or an asterisk, which unquoted would split or repeat it.
  std::string line = "'";
  // The name o'b is written as 'o''b', which the free-format reader turns back into o'b.
  for (char c : e.fname) {
    line += c;
    if (c == '\'') line += c;
  }
  line += "'";
  for (int32_t v : {e.col0, e.row0, e.ncol, e.nrow, int32_t{e.src_code}, e.yy_first, e.yy_last}) {
    line += ' ';
    line += std::to_string(v);
  }
  // The reader keeps only the first kControlLineChars characters, so a longer line would lose
  // numbers at its end.
  if (line.size() > kControlLineChars) {
    fail(printable(e.fname),
         "File name too long for a control list line (icecomp reads 250 characters); "
         "give a shorter name");
  }
  return line;
}

}  // namespace icecomp
