// Run states for the writer tests: a composite period and its store, set
// directly, the console captured.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/data_def.h"
#include "support/test_support.h"

namespace icecomp::testing {

// A run state for the period mm_start/yy_start .. mm_end/yy_end with the
// store allocated for its years and every cell empty for `nodata` (not yet
// finalised).
inline std::unique_ptr<data_def> make_state(int32_t mm_start, int32_t yy_start, int32_t mm_end,
                                            int32_t yy_end, int16_t nodata = 122) {
  return make_test_state(mm_start, yy_start, mm_end, yy_end, nodata);
}

// Splits text at CR LF. A final piece without CR LF is returned as a line
// too, so that a test comparing lines sees it.
inline std::vector<std::string> split_crlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace icecomp::testing
