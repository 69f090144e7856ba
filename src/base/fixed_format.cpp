/*
 * Appends fixed-width fields to a caller's string and tidies text for names and messages. The
 * number writers collect digits lowest first in a local array, compare their count with the width,
 * and only then append them in reverse, so an oversized number never leaves part of its digits in
 * the field.
 */
#include "base/fixed_format.h"

namespace icecomp {

void append_int(std::string& out, int64_t value, int width) {
  char digits[24];
  int n = 0;
  // Negating after the cast to unsigned keeps the lowest int64_t defined, whose magnitude 2^63 has
  // no signed form.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  // The sign counts too: -12 needs a width of 3, and a width of 2 gives two asterisks.
  if (n > width) {
    out.append(static_cast<size_t>(width), '*');
    return;
  }
  out.append(static_cast<size_t>(width - n), ' ');
  while (n > 0) out.push_back(digits[--n]);
}

void append_zero_padded(std::string& out, int64_t value, int width) {
  char digits[24];
  int n = 0;
  if (value >= 0) {
    uint64_t magnitude = static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  if (value < 0 || n > width) {
    out.append(static_cast<size_t>(width), '*');
    return;
  }
  out.append(static_cast<size_t>(width - n), '0');
  while (n > 0) out.push_back(digits[--n]);
}

void append_text_right(std::string& out, std::string_view text, int width) {
  size_t w = static_cast<size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(w - text.size(), ' ');
    out.append(text);
  }
}

std::string_view trim_trailing_blanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

std::string text250(std::string_view value) {
  // Cutting first means that blanks left at the end by the cut are removed too.
  return std::string(trim_trailing_blanks(value.substr(0, 250)));
}

}  // namespace icecomp
