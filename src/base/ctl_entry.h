// One entry of the control list: a regional grid file and the placement of
// its window in the composite grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace icecomp {

struct ctl_entry {
  int8_t src_code = 0;   // source code of every observation of the file
  int32_t col0 = 0;      // file column j lands in column col0 + j (wrapping past 1440)
  int32_t row0 = 0;      // file row i lands in row row0 + i (dropped past 180)
  int32_t ncol = 0;      // columns per file row
  int32_t nrow = 0;      // rows per record
  int32_t yy_first = 0;  // first year taken from the file
  int32_t yy_last = 0;   // last year taken from the file
  std::string fname;     // file name, trailing blanks removed
};

// A control list holds at most this many entries.
inline constexpr int kMaxEntries = 20;
// Only this many characters of a control list line are read.
inline constexpr size_t kControlLineChars = 250;

}  // namespace icecomp
