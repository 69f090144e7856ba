#include "netcdf/source_flags.h"

#include <algorithm>

#include "base/source_table.h"

namespace icecomp {

source_flags source_flags_for(const std::vector<ctl_entry>& entries) {
  source_flags flags;
  for (const data_source& s : kDataSources) flags.values.push_back(s.code);
  flags.values.push_back(kMixedSourceCode);
  for (const ctl_entry& e : entries) flags.values.push_back(e.src_code);
  std::sort(flags.values.begin(), flags.values.end());
  flags.values.erase(std::unique(flags.values.begin(), flags.values.end()), flags.values.end());

  for (const int8_t code : flags.values) {
    if (!flags.meanings.empty()) flags.meanings += ' ';
    if (code == kMixedSourceCode) {
      flags.meanings += "mixed_sources";
    } else if (const data_source* s = source_of_code(code)) {
      flags.meanings += s->label;
    } else {
      flags.meanings += "source_" + std::to_string(code);
    }
  }
  return flags;
}

}  // namespace icecomp
