// Control entries that a run reads but that cannot add a cell to its
// composites, named so that a list written for another period or grid
// does not pass unnoticed.
#pragma once

#include <string>
#include <vector>

#include "base/ctl_entry.h"
#include "base/month_period.h"

namespace icecomp {

// One warning text (without the program's name) for each entry, in list
// order, whose years miss `period` or whose window begins below the last
// row; none when the period holds no year.
std::vector<std::string> idle_entry_warnings(const std::vector<ctl_entry>& entries,
                                             const composite_period& period);

}  // namespace icecomp
