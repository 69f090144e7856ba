// The codes the per-cell `source` variable can hold and their names, for its
// flag_values and flag_meanings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ctl_entry.h"

namespace icecomp {

struct source_flags {
  std::vector<int8_t> values;  // ascending, each once
  std::string meanings;        // one blank-separated word per value
};

// The nine services' codes (which the archive's bytes are translated to),
// the mixed-source code and the codes of the control entries: a service's
// label, "mixed_sources", or "source_<code>" for a code no service has.
source_flags source_flags_for(const std::vector<ctl_entry>& entries);

}  // namespace icecomp
