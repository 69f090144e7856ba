// CPT (version 10) text composites. Both variants write identical bytes.
#pragma once

#include <string>

#include "state/data_def.h"

namespace icecomp {

void write_tsv1(data_def& s, const std::string& name, int kind);
void write_tsv2(data_def& s, const std::string& name, int kind);

}  // namespace icecomp
