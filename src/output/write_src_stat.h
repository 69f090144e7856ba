// The source statistics report in the run log.
#pragma once

#include "base/data_def.h"

namespace icecomp {

// Appends the report (136 lines) to the run log when key_params is 1.
void write_src_stat(data_def& s);

}  // namespace icecomp
