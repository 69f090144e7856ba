// Blended archive ingestion: fills cells that are still empty, for years up
// to 1971, from a concentration file and a source file paired by record.
#pragma once

#include <string>

#include "state/data_def.h"

namespace icecomp {

void read_bld(data_def& s, const std::string& dat_name, const std::string& src_name);

}  // namespace icecomp
