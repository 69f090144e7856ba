#include "settings/read_ctl_list.h"

#include "base/fatal_error.h"
#include "base/files.h"
#include "base/fixed_format.h"
#include "base/grid.h"
#include "settings/free_format.h"

namespace icecomp {

namespace {

// Only this many characters of a control list line are read.
constexpr size_t kLineChars = kControlLineChars;
// A list of 20 entries with comments fits many times over; a longer input
// (/dev/zero, a wrong file) ends the run instead of being read for ever.
constexpr int64_t kMostListBytes = int64_t{16} << 20;

// Hands out the lines of a file one by one: split on LF, a CR directly
// before the LF dropped, a last line without LF included, each line cut to
// its first kLineChars characters. The file is read in blocks, so a huge
// line or file costs no more memory than a block and one line.
class line_reader {
 public:
  line_reader(in_file& file, std::string name) : file_(file), name_(std::move(name)) {}

  // The next line into `line`; false once the file is exhausted.
  bool next(std::string& line) {
    line.clear();
    bool any = false;  // a byte of this line (or its LF) was seen
    bool pending_cr = false;
    for (;;) {
      if (pos_ == size_ && !refill()) {
        if (pending_cr) keep(line, '\r');  // a CR is dropped only before an LF
        return any;
      }
      any = true;
      char c = block_[pos_++];
      if (c == '\n') return true;
      if (pending_cr) keep(line, '\r');
      pending_cr = c == '\r';
      if (!pending_cr) keep(line, c);
    }
  }

 private:
  static void keep(std::string& line, char c) {
    if (line.size() < kLineChars) line.push_back(c);
  }

  bool refill() {
    if (eof_) return false;
    if (taken_ >= kMostListBytes) {
      fail(printable(name_), "The control list is longer than 16 MB; give a control list of at most " +
                                 std::to_string(kMaxEntries) + " entries");
    }
    size_ = file_.read(block_, sizeof block_);
    taken_ += static_cast<int64_t>(size_);
    pos_ = 0;
    if (size_ < sizeof block_) eof_ = true;
    return size_ > 0;
  }

  in_file& file_;
  std::string name_;
  int64_t taken_ = 0;
  char block_[65536];
  size_t size_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
};

bool is_blank_line(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

bool is_comment_line(std::string_view line) { return !line.empty() && line[0] == ';'; }

[[noreturn]] void field_outside(const std::string& where, const char* field, int64_t value, int64_t lo,
                                int64_t hi) {
  fail(where, std::string("Field '") + field + "' = " + std::to_string(value) + " lies outside " +
                  std::to_string(lo) + ".." + std::to_string(hi));
}

[[noreturn]] void field_below(const std::string& where, const char* field, int64_t value, int64_t lo) {
  fail(where,
       std::string("Field '") + field + "' = " + std::to_string(value) + " lies below " + std::to_string(lo));
}

// An entry must name its file, carry a code the counters can hold and place
// its window inside the grid; rows past the last one are merely dropped, so
// row0 has no upper limit.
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

void read_entry(std::string_view line, ctl_entry& e, const std::string& where) {
  const ff_target targets[] = {
      ff_target::of(e.fname), ff_target::of(e.col0),     ff_target::of(e.row0),     ff_target::of(e.ncol),
      ff_target::of(e.nrow),  ff_target::of(e.src_code), ff_target::of(e.yy_first), ff_target::of(e.yy_last),
  };
  read_free_format(line, targets, where);
}

}  // namespace

std::vector<ctl_entry> read_ctl_list(const std::string& name, file_system& fs) {
  std::vector<ctl_entry> entries;
  in_file list;
  list.open(name, "control list", fs);
  line_reader lines(list, name);
  std::string line;
  for (int64_t line_no = 1; lines.next(line); ++line_no) {
    if (is_blank_line(line) || is_comment_line(line)) continue;
    const std::string where = printable(name) + ":" + std::to_string(line_no);
    if (entries.size() == kMaxEntries) fail(where, "More than 20 entries in the control list");
    ctl_entry& e = entries.emplace_back();  // a field whose item is empty or cut off by a slash reads 0
    read_entry(line, e, where);
    check_entry(e, where);
  }
  list.close();
  return entries;
}

}  // namespace icecomp
