/*
 * Holds the parts of the option scan that do not depend on a program's target type: the distance
 * that ranks known options against a mistyped one, the layout of a usage line, and the texts for
 * numbers and thread counts.
 */
#include "base/option_scan.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace icecomp {

size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves for the whole table: before its update row[j] holds the distance for i - 1
    // characters of `a`, row[j - 1] already that for i, and `diagonal` the overwritten value up
    // and to the left. "--ot" against "--out" gives 1, one insertion.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string usage_line(std::string_view name, std::string_view value, std::string_view help,
                       std::string_view fallback, size_t head_width) {
  std::string head(name);
  if (!value.empty()) head.append(" ").append(value);
  std::string out = "  " + head;
  // With a head_width of 20, "--out FILE" gets 10 blanks; a head of 20 or more characters gets
  // two.
  out.append(head.size() < head_width ? head_width - head.size() : 2, ' ');
  for (size_t k = 0; k < help.size(); ++k) {
    if (help.substr(k, 2) == "{}") {
      out.append(fallback);
      // Steps over the closing brace.
      ++k;
    } else if (help[k] == '\n') {
      out.append("\n").append(2 + head_width, ' ');
    } else {
      out.push_back(help[k]);
    }
  }
  out.push_back('\n');
  return out;
}

std::string number_text(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

bool is_thread_count(int64_t threads) { return threads >= 1 && threads <= kMostThreads; }

std::string thread_count_rule() {
  return "The thread count must lie within 1.." + std::to_string(kMostThreads);
}

std::string thread_count_text(int32_t threads) { return threads == 0 ? "all" : std::to_string(threads); }

}  // namespace icecomp
