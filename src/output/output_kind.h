// The five composites (base/byte_grid_format.h) as the writers take them.
#pragma once

#include <string>

#include "base/byte_grid_format.h"

namespace icecomp {

// Ends the run (status 2, `where` on the first line) unless `kind` is one of
// the five output kinds 0..4. The main program passes only these; anything
// else would write a file of no defined content.
void require_output_kind(int kind, const std::string& where, const std::string& name);

}  // namespace icecomp
