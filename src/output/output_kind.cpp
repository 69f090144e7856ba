/*
 * Stops the run on a kind out of range, before a writer selects cell components by it.
 */
#include "output/output_kind.h"

#include "base/fatal_error.h"

namespace icecomp {

void require_output_kind(int kind, const std::string& where, const std::string& name) {
  if (kind < kind_mea || kind > kind_src) {
    fail(where, "Unknown output kind " + std::to_string(kind) + " for file '" + name + "'");
  }
}

}  // namespace icecomp
