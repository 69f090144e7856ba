#include "settings/free_format.h"

#include <cstdint>
#include <limits>

#include "base/fatal_error.h"
#include "base/fixed_format.h"

namespace icecomp {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return c == ',' || c == ';'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }
// An unenclosed item runs up to one of these, or to the end of the line.
bool ends_bare_item(char c) { return is_blank(c) || is_separator(c) || c == '/'; }

// Digit strings are accumulated up to this value and no further: it lies
// beyond every target's range, so a longer number reads as an overflow and
// never wraps.
constexpr uint64_t kSaturation = uint64_t{1} << 40;

// The value part of one item: nothing (an empty item or "r*"), an
// enclosed text (already decoded) or the bare characters as written.
struct item_value {
  bool empty = true;
  bool quoted = false;
  bool unterminated = false;  // an enclosed text that the line cut short
  std::string text;
};

// What the scanner finds at the current position.
struct item {
  enum class kind { end, slash, value } type = kind::end;
  uint64_t repeat = 1;  // r of r*v; 0 stands for a written repeat count of 0
  item_value value;
};

class item_scanner {
 public:
  explicit item_scanner(std::string_view line) : line_(line) {}

  // Reads the next item and the one separator that may follow it. An empty
  // item is a value item without a value.
  item next() {
    skip_blanks();
    item it;
    if (at_end()) return it;
    char c = line_[pos_];
    if (c == '/') {
      it.type = item::kind::slash;
      return it;
    }
    it.type = item::kind::value;
    if (is_separator(c)) {
      ++pos_;  // a separator where an item should start: an empty item
      return it;
    }
    read_repeat(it);
    read_value(it.value);
    skip_blanks();
    if (!at_end() && is_separator(line_[pos_])) ++pos_;
    return it;
  }

 private:
  bool at_end() const { return pos_ >= line_.size(); }

  void skip_blanks() {
    while (!at_end() && is_blank(line_[pos_])) ++pos_;
  }

  // A leading digit string directly followed by '*' is a repeat count.
  void read_repeat(item& it) {
    size_t p = pos_;
    uint64_t r = 0;
    while (p < line_.size() && is_digit(line_[p])) {
      r = r * 10 + static_cast<uint64_t>(line_[p] - '0');
      if (r > kSaturation) r = kSaturation;
      ++p;
    }
    if (p == pos_ || p >= line_.size() || line_[p] != '*') return;
    it.repeat = r;
    pos_ = p + 1;
  }

  void read_value(item_value& v) {
    if (at_end() || ends_bare_item(line_[pos_])) return;  // "r*": empty copies
    v.empty = false;
    if (is_quote(line_[pos_])) {
      read_quoted(v);
      return;
    }
    size_t start = pos_;
    while (!at_end() && !ends_bare_item(line_[pos_])) ++pos_;
    v.text.assign(line_.substr(start, pos_ - start));
  }

  // An enclosed text: the enclosing character written twice stands for
  // itself; a single one closes the text.
  void read_quoted(item_value& v) {
    v.quoted = true;
    char q = line_[pos_++];
    while (!at_end()) {
      char c = line_[pos_++];
      if (c != q) {
        v.text.push_back(c);
      } else if (!at_end() && line_[pos_] == q) {
        v.text.push_back(q);
        ++pos_;
      } else {
        return;
      }
    }
    v.unterminated = true;
  }

  std::string_view line_;
  size_t pos_ = 0;
};

[[noreturn]] void bad_integer(const std::string& where, size_t item_no) {
  fail(where, "Bad integer for item " + std::to_string(item_no) + " in list input");
}

[[noreturn]] void overflow(const std::string& where, size_t item_no) {
  fail(where, "Integer overflow while reading item " + std::to_string(item_no));
}

[[noreturn]] void end_of_file(const std::string& where) { fail(where, "End of file"); }

// An optional sign and at least one decimal digit, nothing else.
int64_t parse_integer(const item_value& v, int64_t lo, int64_t hi, const std::string& where, size_t item_no) {
  if (v.quoted) bad_integer(where, item_no);
  std::string_view t = v.text;
  bool negative = false;
  size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
  if (p == t.size()) bad_integer(where, item_no);
  uint64_t magnitude = 0;
  for (; p < t.size(); ++p) {
    if (!is_digit(t[p])) bad_integer(where, item_no);
    magnitude = magnitude * 10 + static_cast<uint64_t>(t[p] - '0');
    if (magnitude > kSaturation) magnitude = kSaturation;
  }
  int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value < lo || value > hi) overflow(where, item_no);
  return value;
}

template <typename T>
void store_integer(void* place, const item_value& v, const std::string& where, size_t item_no) {
  *static_cast<T*>(place) = static_cast<T>(
      parse_integer(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), where, item_no));
}

void store(const ff_target& target, const item_value& v, const std::string& where, size_t item_no) {
  switch (target.type) {
    case ff_target::kind::i8:
      store_integer<int8_t>(target.place, v, where, item_no);
      break;
    case ff_target::kind::i16:
      store_integer<int16_t>(target.place, v, where, item_no);
      break;
    case ff_target::kind::i32:
      store_integer<int32_t>(target.place, v, where, item_no);
      break;
    case ff_target::kind::text:
      // The line ended inside the enclosed text: the item never finished.
      if (v.unterminated) end_of_file(where);
      *static_cast<std::string*>(target.place) = text250(v.text);
      break;
  }
}

}  // namespace

void read_free_format(std::string_view line, std::span<const ff_target> targets, const std::string& where) {
  item_scanner scanner(line);
  item current;
  uint64_t copies_left = 0;  // copies of current.value still to hand out
  for (size_t k = 0; k < targets.size(); ++k) {
    const size_t item_no = k + 1;
    if (copies_left == 0) {
      current = scanner.next();
      if (current.type == item::kind::end) end_of_file(where);
      if (current.type == item::kind::slash) return;
      if (current.repeat == 0) bad_integer(where, item_no);
      copies_left = current.repeat;
    }
    --copies_left;
    if (!current.value.empty) store(targets[k], current.value, where, item_no);
  }
}

}  // namespace icecomp
