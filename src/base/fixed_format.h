// Fixed-width number fields: right-aligned, leading blanks, a minus sign
// directly before the first digit, no plus sign; a number that does not fit
// fills its field with asterisks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace icecomp {

// Appends `value` right-aligned in a field of `width` characters to `out`.
void append_int(std::string& out, int64_t value, int width);

// Appends `value` as exactly `width` digits with leading zeros, or `width`
// asterisks when it is negative or has more digits.
void append_zero_padded(std::string& out, int64_t value, int width);

// Appends a text field of `width` characters: a shorter text right-aligned
// with leading blanks, a longer one cut to its first `width` characters.
void append_text_right(std::string& out, std::string_view text, int width);

// Returns the name a 250-character setting stands for: the value cut to its
// first 250 characters, trailing blanks removed (leading blanks stay).
std::string text250(std::string_view value);

// The text with every control character shown as '?', so that a name or
// value quoted in a message keeps the message on its own line.
std::string printable(std::string_view text);

// Removes trailing blanks.
std::string_view trim_trailing_blanks(std::string_view text);

}  // namespace icecomp
