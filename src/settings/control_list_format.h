// The control list's format (doc/formats.md, "Control list"), shared by its
// reader in icecomp (settings/read_ctl_list) and the importer's rewrite
// (import/control_list): how the bytes split into lines, which lines hold
// an entry, how an entry line reads and what it must hold, and the entry
// line as written. An entry line is read by the free-format reader, which
// the option values share, so the format lives here rather than in base/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ctl_entry.h"

namespace icecomp {

// A list of 20 entries with comments fits many times over; a longer input
// (/dev/zero, a wrong file) ends the run instead of being read for ever.
inline constexpr int64_t kMostControlListBytes = int64_t{16} << 20;

// One line of a list as its readers take it.
struct ctl_line {
  int64_t number = 0;  // 1-based
  size_t begin = 0;    // byte offset of the line's first byte in the list
  size_t end = 0;      // byte offset past the line, without its line end
  std::string text;    // what is read: its first kControlLineChars characters
};

// Hands out the lines of a list one by one: split on LF, a CR directly
// before the LF dropped, a last line without LF included. The bytes come
// from `source` block by block, so a huge line or list costs no more memory
// than a block and one line. Past kMostControlListBytes the run ends,
// naming the list `name`.
class ctl_line_reader {
 public:
  // Delivers up to `size` bytes into `data`; fewer only at the end.
  using byte_source = std::function<size_t(char* data, size_t size)>;

  ctl_line_reader(byte_source source, std::string name);
  // The bytes of a list already read into `text`, which must outlive the
  // reader.
  static byte_source text_source(std::string_view text);
  ctl_line_reader(const ctl_line_reader&) = delete;
  ctl_line_reader& operator=(const ctl_line_reader&) = delete;

  // The next line into `line`; false once the list is exhausted.
  bool next(ctl_line& line);

 private:
  bool refill();

  byte_source source_;
  std::string name_;
  std::vector<char> block_;
  size_t size_ = 0;   // bytes in the block
  size_t pos_ = 0;    // the next byte of the block
  size_t taken_ = 0;  // bytes of the list delivered so far
  int64_t line_no_ = 0;
  bool eof_ = false;
};

// Whether a line holds an entry: it is neither blank (empty or spaces
// only) nor a comment (';' as its first character).
bool is_entry_line(std::string_view text);

// The entry of an entry line: eight free-format items (a field whose item
// is empty or cut off by a slash reads 0), checked: it must name its file,
// carry a code the counters can hold and place its window inside the grid.
// A fault ends the run naming `where` (the list and the line).
ctl_entry read_entry_line(std::string_view text, const std::string& where);

// An entry of a list and where its line lies.
struct listed_entry {
  ctl_entry entry;
  ctl_line line;
};

// Every entry line of the list in order, blank and comment lines skipped.
// The first faulty line, or a 21st entry line, ends the run naming the
// list `name` and the line ("name:line").
std::vector<listed_entry> read_listed_entries(ctl_line_reader& lines, const std::string& name);

// The entry line of `e` (without line end): the name quoted, the quote
// doubled inside, then the seven numbers. A name that makes the line
// longer than the readers read, or that ends in a blank (which the readers
// drop), ends the run naming it.
std::string entry_line(const ctl_entry& e);

}  // namespace icecomp
