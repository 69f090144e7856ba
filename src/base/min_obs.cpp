#include "base/min_obs.h"

#include "base/fatal_error.h"

namespace icecomp {

void require_min_obs(int min_obs, const std::string& where) {
  if (min_obs < 1) fail(where, "The fewest observations must be an integer of at least 1");
}

}  // namespace icecomp
