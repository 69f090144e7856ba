#include "netcdf/source_flags.h"

#include <algorithm>

#include "base/netcdf_layout.h"
#include "base/source_table.h"

namespace icecomp {

namespace {

constexpr size_t slot_of(int code) { return static_cast<size_t>(code + 128); }

}  // namespace

source_code_set source_codes_in(const composite_store& store, const std::vector<period_month>& months,
                                int min_obs, worker_pool& pool) {
  std::vector<source_code_set> by_month(months.size());
  pool.run(static_cast<int64_t>(months.size()), [&](int64_t k) {
    const period_month m = months[static_cast<size_t>(k)];
    const cell_stat* slice = store.slice(m.mm, m.yy);
    source_code_set& seen = by_month[static_cast<size_t>(k)];
    for (int c = 0; c < kCells; ++c) {
      if (slice[c].num >= min_obs) seen[slot_of(slice[c].src)] = true;
    }
  });
  source_code_set present{};
  for (const source_code_set& seen : by_month) {
    for (size_t s = 0; s < present.size(); ++s) present[s] = present[s] || seen[s];
  }
  return present;
}

source_flags source_flags_for(const std::vector<ctl_entry>& entries, const source_code_set& present) {
  source_flags flags;
  for (int code = -128; code <= 127; ++code) {
    if (present[slot_of(code)] && code != kSourceFill) flags.values.push_back(static_cast<int8_t>(code));
  }
  for (const int8_t code : flags.values) {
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
      flags.meanings += std::string(kArchiveCodeMeaning) + std::to_string(static_cast<uint8_t>(code));
    }
  }
  return flags;
}

}  // namespace icecomp
