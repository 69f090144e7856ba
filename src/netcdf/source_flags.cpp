/*
 * Lists the source codes present in ascending order and builds one word for each in that same
 * order, so values and words pair up by position.
 */
#include "netcdf/source_flags.h"

#include <algorithm>

#include "base/netcdf_layout.h"
#include "base/source_table.h"

namespace icecomp {

namespace {

// Shifts a signed code to an index: -128 gives 0, 5 gives 133, 127 gives 255.
constexpr size_t slot_of(int code) { return static_cast<size_t>(code + 128); }

}  // namespace

source_flags source_flags_for(const std::vector<ctl_entry>& entries, const source_code_set& present) {
  source_flags flags;
  for (int code = -128; code <= 127; ++code) {
    if (present[slot_of(code)]) flags.values.push_back(static_cast<int16_t>(code));
  }
  for (const int16_t code : flags.values) {
    if (!flags.meanings.empty()) flags.meanings += ' ';
    const bool entry_code =
        std::any_of(entries.begin(), entries.end(), [&](const ctl_entry& e) { return e.src_code == code; });
    if (code == kMixedSourceCode) {
      flags.meanings += "mixed_sources";
    } else if (const data_source* s = source_of_code(code)) {
      flags.meanings += s->label;
    } else if (entry_code) {
      flags.meanings += "source_" + std::to_string(code);
    } else {
      // The cast recovers the unsigned byte: code -56 is named with 200.
      flags.meanings += std::string(kArchiveCodeMeaning) + std::to_string(static_cast<uint8_t>(code));
    }
  }
  return flags;
}

}  // namespace icecomp
