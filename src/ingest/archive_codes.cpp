#include "ingest/archive_codes.h"

namespace icecomp {

std::array<int16_t, 256> archive_code_table(const data_def& s) {
  std::array<int16_t, 256> table{};
  for (int raw = 0; raw < 256; ++raw) table[static_cast<size_t>(raw)] = static_cast<int8_t>(raw);

  // Raw byte of the archive and the entry of the source code table (src(n)
  // is s.src[n - 1]).
  struct translation {
    int raw;
    int entry;
  };
  constexpr translation kTranslations[] = {
      {10, 5}, {20, 6}, {30, 9}, {40, 10}, {50, 7}, {90, 8}, {100, 3}, {110, 4}, {120, 2},
  };
  for (const translation& t : kTranslations) table[static_cast<size_t>(t.raw)] = s.src[t.entry - 1];

  // The exclusions are kept here rather than through an 8-bit nodata mark,
  // so they hold for a nodata that no 8-bit code can equal.
  table[60] = table[70] = table[80] = kNotTaken;
  if (s.key_varsk != 1) table[40] = kNotTaken;

  // A code that reads as the missing-value code blanks its cell.
  for (int16_t& code : table) {
    if (code != kNotTaken && code == s.nodata) code = kNotTaken;
  }
  return table;
}

}  // namespace icecomp
