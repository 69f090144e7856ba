/*
 * Maps a chart's concentration code to percent, to the marker for unknown concentration or to "not
 * observed". The two built-in tables are generated by loops and a third kind is parsed from a text
 * file, but all three end as one map from code text to number. A lookup trims the code, then
 * either reduces it to two digits or compares it as written, depending on a flag set when the
 * table is built. A bad table file ends the run, while a code the table lacks comes back as
 * nullopt for the caller to judge.
 */
#include "import/code_table.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/files.h"

namespace icecomp::import {

namespace {

// The result is a view into the caller's text, so it must not outlive it. Stripping \r matters
// because read() splits at \n alone, which leaves a \r on each line of a CR LF file.
std::string_view trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A numeric code as its two digits: "1", "01", "1.0" and "1.000" are "01".
std::optional<std::string> two_digits(std::string_view code) {
  const std::string text(code);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // "1.5" fails the floor test and "100" the range. NaN passes both range tests but fails the last
  // one, as it is unequal even to itself, so the cast below gets just whole numbers from 0 to 99.
  if (text.empty() || end != text.c_str() + text.size() || v < 0 || v > 99 || v != std::floor(v)) {
    return std::nullopt;
  }
  const int n = static_cast<int>(v);
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string read_whole(const std::string& path, const std::string& role) {
  in_file file;
  file.open(path, role);
  std::string text;
  char block[65536];
  // A table is a few lines; a huge file is not one.
  constexpr size_t kMaxBytes = size_t{16} << 20;
  while (size_t got = file.read(block, sizeof block)) {
    text.append(block, got);
    if (text.size() > kMaxBytes) fail(path, "Larger than 16 MB: not a " + role);
  }
  file.close();
  return text;
}

// The words of a table line: blank-separated, a word in "..." may hold blanks.
std::optional<std::vector<std::string>> words_of(std::string_view line) {
  std::vector<std::string> words;
  size_t k = 0;
  while (true) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    if (k >= line.size()) return words;
    if (line[k] == '"') {
      const size_t close = line.find('"', k + 1);
      if (close == std::string_view::npos) return std::nullopt;
      words.emplace_back(line.substr(k + 1, close - k - 1));
      k = close + 1;
      // Text right after a closing quote, as in "a"b, makes the line malformed rather than
      // starting a new word.
      if (k < line.size() && line[k] != ' ' && line[k] != '\t') return std::nullopt;
    } else {
      const size_t begin = k;
      while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
      words.emplace_back(line.substr(begin, k - begin));
    }
  }
}

}  // namespace

code_table code_table::sigrid_total_concentration() {
  code_table t;
  t.numeric_ = true;
  for (const char* zero : {"98", "00", "01", "02"}) t.values_[zero] = 0;
  for (int a = 1; a <= 9; ++a) {
    t.values_[std::string{char('0' + a), '0'}] = 10 * a;
    // "13" becomes 5 * (1 + 3) = 20. As b starts above a, a reversed pair such as "31" gets no
    // entry, and "81", "91" and "92" have to be added by hand below.
    for (int b = a + 1; b <= 9; ++b) t.values_[std::string{char('0' + a), char('0' + b)}] = 5 * (a + b);
  }
  t.values_["91"] = 95;
  t.values_["92"] = 100;
  t.values_["81"] = 90;  // 8 to 10 tenths
  t.values_["99"] = kUnknownConcentration;
  return t;
}

code_table code_table::egg_total_concentration() {
  code_table t;
  t.values_["<1"] = 0;
  for (int a = 1; a <= 10; ++a) {
    t.values_[std::to_string(a)] = 10 * a;
    for (int b = a + 1; b <= 10; ++b) t.values_[std::to_string(a) + "-" + std::to_string(b)] = 5 * (a + b);
  }
  t.values_["9+"] = 95;
  t.values_["X"] = kUnknownConcentration;
  return t;
}

code_table code_table::read(const std::string& path) {
  code_table t;
  const std::string text = read_whole(path, "code table");
  size_t begin = 0;
  // Skipped lines count too, so the number in a message is the line's place in the file.
  for (int64_t line_no = 1; begin < text.size(); ++line_no) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = trimmed(std::string_view(text).substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = printable(path) + ":" + std::to_string(line_no);
    const auto words = words_of(line);
    // A quoted empty word "" parses as a word, so an empty code has to be refused here.
    if (!words || words->size() != 2 || (*words)[0].empty()) {
      fail(where, "Expected 'CODE VALUE' (VALUE 0..100, 101..110 for ice of unknown concentration, or none)");
    }
    const std::string& code = (*words)[0];
    const std::string& value = (*words)[1];
    int v = kNotObserved;
    if (value != "none") {
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars accepts a minus sign and stops at the first character that doesn't fit, so "-1"
      // is caught by the range and "5x" by the pointer test.
      if (ec != std::errc() || ptr != value.data() + value.size() || v < 0 || v > 110) {
        fail(where, "Value '" + printable(value) +
                        "' is not 0..100, 101..110 (ice of unknown concentration) or none");
      }
    }
    if (!t.values_.emplace(code, v).second) fail(where, "Code '" + printable(code) + "' is given twice");
  }
  // numeric_ stays false, so codes from a file match as written: an entry "1" is not found for
  // "01" or "1.0".
  return t;
}

std::optional<int> code_table::value_of(std::string_view code) const {
  const std::string_view key = trimmed(code);
  if (numeric_) {
    const auto digits = two_digits(key);
    if (!digits) return std::nullopt;
    const auto it = values_.find(*digits);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace icecomp::import
