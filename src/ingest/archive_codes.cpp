#include "ingest/archive_codes.h"

#include "base/source_table.h"

namespace icecomp {

std::array<int16_t, 256> archive_code_table(missing_code nodata, bool take_varsk) {
  std::array<int16_t, 256> table{};
  for (int raw = 0; raw < 256; ++raw) table[static_cast<size_t>(raw)] = static_cast<int8_t>(raw);
  for (const data_source& s : kDataSources) table[s.archive_byte] = s.code;

  // The exclusions are kept here rather than through an 8-bit nodata mark,
  // so they hold for a nodata that no 8-bit code can equal.
  table[60] = table[70] = table[80] = kNotTaken;
  if (!take_varsk) table[kVarskArchiveByte] = kNotTaken;

  // A code that reads as the missing-value code blanks its cell.
  for (int16_t& code : table) {
    if (code != kNotTaken && code == nodata.value()) code = kNotTaken;
  }
  return table;
}

}  // namespace icecomp
