/*
 * Both checks end in fail for a min_obs below 1, one naming the place the caller passes, the other
 * the function that took the value.
 */
#include "base/min_obs.h"

#include "base/fatal_error.h"

namespace icecomp {

void require_min_obs(int min_obs, const std::string& where) {
  if (min_obs < 1) fail(where, "The fewest observations must be an integer of at least 1");
}

void assert_checked_min_obs(int min_obs, const char* taker) {
  if (min_obs < 1) {
    fail(taker, "Was given a min_obs of " + std::to_string(min_obs) +
                    ", below 1 (an internal error: the option scan admits none)");
  }
}

}  // namespace icecomp
