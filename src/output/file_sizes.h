// The exact sizes of the composite files of a period, so that the run can
// reserve their room on the disk before it starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/missing_code.h"

namespace icecomp {

int64_t grid_file_size(size_t months);
int64_t cpt_file_size(size_t months, missing_code nodata, int kind);

}  // namespace icecomp
