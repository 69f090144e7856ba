// The codes the per-cell `source` variable holds and their names, for its
// flag_values and flag_meanings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ctl_entry.h"

namespace icecomp {

// Which source codes (index code + 128) the file's cell-months hold.
using source_code_set = std::array<bool, 256>;

struct source_flags {
  std::vector<int16_t> values;  // ascending, each once
  std::string meanings;         // one blank-separated word per value
};

// Every code in `present`, ascending, named
// by the source table (a service's label, "mixed_sources"), as a control
// entry's code ("source_<code>"), or else as the raw archive byte that
// passed through as its own code ("archive_code_<byte>", the byte 0..255).
source_flags source_flags_for(const std::vector<ctl_entry>& entries, const source_code_set& present);

}  // namespace icecomp
