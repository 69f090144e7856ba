// Free-format (list-directed) reading: one line of text into an ordered
// list of targets. Shared by the option values and the control list
// (doc/formats.md, "Free-format reading").
//
// Items are separated by a comma or semicolon (with or without blanks
// around it) or by blanks/tabs alone. An empty item (a comma or semicolon
// at the start, or two with only blanks between) leaves its target alone;
// a slash outside quotes ends the reading with the rest left alone; r*v is
// r copies of v and r* is r empty items. Integers are an optional sign and
// decimal digits. Texts are quoted with ' or " (the quote doubled inside
// stands for itself) or run to the first blank, tab, comma, semicolon or
// slash. Items after the last target are ignored.
//
// Errors throw fatal_error (status 2) with `where` as the first line and
// one of: "Bad integer for item %d in list input", "Integer overflow while
// reading item %d", "End of file" (the line ran out before every target got
// an item, an empty item or a slash); %d is the 1-based target position.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace icecomp {

struct ff_target {
  enum class kind { i8, i16, i32, text };
  kind type;
  void* place;

  static ff_target of(int8_t& v) { return {kind::i8, &v}; }
  static ff_target of(int16_t& v) { return {kind::i16, &v}; }
  static ff_target of(int32_t& v) { return {kind::i32, &v}; }
  // A text target receives the name: at most 250 characters, trailing
  // blanks removed.
  static ff_target of(std::string& v) { return {kind::text, &v}; }
};

void read_free_format(std::string_view line, std::span<const ff_target> targets, const std::string& where);

}  // namespace icecomp
