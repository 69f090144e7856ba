/*
 * Compares each entry's years and first row with the period and the grid and words a warning where
 * they cannot meet; an entry that fails both tests gets only the one about its years.
 */
#include "settings/idle_entries.h"

#include "base/grid.h"

namespace icecomp {

std::vector<std::string> idle_entry_warnings(const std::vector<ctl_entry>& entries,
                                             const composite_period& period) {
  std::vector<std::string> texts;
  if (period.inverted()) return texts;  // no month to contribute to
  for (const ctl_entry& e : entries) {
    // A reversed span such as 1990..1985 holds no year, so it counts as a miss too.
    if (e.yy_last < period.yy_start || e.yy_first > period.yy_end || e.yy_first > e.yy_last) {
      texts.push_back(e.fname + ": its years " + std::to_string(e.yy_first) + ".." +
                      std::to_string(e.yy_last) + " miss the period; it contributes nothing");
    } else if (e.row0 >= kRows) {
      texts.push_back(e.fname + ": its window begins below row 180; it contributes nothing");
    }
  }
  return texts;
}

}  // namespace icecomp
