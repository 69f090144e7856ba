/*
 * Decides which global attribute names a user may give: one test covers the spelling, the other
 * compares the name with the tool's own names and prefixes, ignoring ASCII case. Neither calls the
 * other, so a caller needs both.
 */
#include "base/netcdf_layout.h"

namespace icecomp {

namespace {

constexpr size_t kMaxAttributeName = 256;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

}  // namespace

bool is_attribute_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxAttributeName || !is_letter(name.front())) return false;
  for (const char c : name) {
    if (!is_letter(c) && !is_digit(c) && c != '_') return false;
  }
  return true;
}

bool is_tool_owned_attribute(std::string_view name) {
  for (const std::string_view owned : kToolOwnedAttributes) {
    if (equal_folded(name, owned)) return true;
  }
  for (const std::string_view prefix : kToolOwnedAttributePrefixes) {
    // "Geospatial_x" is owned through its prefix, while "geospatial", one character shorter than
    // the prefix, is not.
    if (name.size() >= prefix.size() && equal_folded(name.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

}  // namespace icecomp
