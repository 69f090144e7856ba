// Checks shared by the writers on the output kind they are handed.
#pragma once

#include <string>

namespace icecomp {

// Ends the run (status 2, `where` on the first line) unless `kind` is one of
// the five output kinds 0..4. The main program passes only these; anything
// else would write a file of no defined content.
void require_output_kind(int kind, const std::string& where, const std::string& name);

}  // namespace icecomp
