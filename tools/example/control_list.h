// Writes the control list that names the regional grid files.
#pragma once

#include <span>
#include <string>

#include "chart_series.h"
#include "options.h"

namespace icecomp_example {

inline constexpr const char* control_list_name = "ctl_ct.txt";

// Writes `dir`/ctl_ct.txt: comment lines, then one entry line per series,
// in the order given.
void write_control_list(const std::string& dir, std::span<const chart_series> series,
                        const generator_options& options);

}  // namespace icecomp_example
