// What a polygon's concentration code means: the SIGRID-3 total
// concentration codes (CT), or a table of one's own read from a file
// (doc/formats.md, "Code table").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace icecomp::import {

// Values a code stands for, besides 0..100 percent.
inline constexpr int kUnknownConcentration = 101;  // ice of unknown concentration, a special value
inline constexpr int kNotObserved = -1;            // land, no data: no observation

class code_table {
 public:
  // The SIGRID-3 CT codes: 98, 00, 01, 02 -> 0 (01 and 02 are under a
  // tenth), 10..90 -> 10..90, 91 (9+/10) -> 95, 92 (10/10) -> 100, a range
  // "ab" of a to b tenths (12 .. 89, and 81 for 8 to 10 tenths) -> the
  // midpoint, 99 (unknown) -> 101. A numeric attribute matches as its two
  // digits (1 and 1.0 are 01).
  static code_table sigrid_total_concentration();
  // The total concentration of an egg code as the older Canadian charts
  // write it (E_CT), in tenths: "<1" -> 0 (under a tenth), "1".."9" ->
  // 10..90, "9+" -> 95, "10" -> 100, a range "a-b" of tenths (a < b, up to
  // 10) -> the midpoint, "X" (undetermined) -> 101. Matched as written.
  static code_table egg_total_concentration();
  // Lines "CODE VALUE": CODE a word without blanks (or quoted with "), VALUE
  // 0..100, 101..110 for ice of unknown concentration, or `none`; blank
  // lines and lines starting with # are skipped. A line that does not
  // parse, or a code given twice, ends the run naming the file and line.
  static code_table read(const std::string& path);

  // The value of `code` (blanks around it ignored): 0..110 or kNotObserved;
  // none when the table does not know it.
  std::optional<int> value_of(std::string_view code) const;

 private:
  bool numeric_ = false;  // codes compared as two-digit numbers
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace icecomp::import
