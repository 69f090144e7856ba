/*
 * Builds the fatal errors for exhausted memory or threads; they are returned, not thrown, so the
 * caller decides how the run ends.
 */
#include "base/resource_failure.h"

#include <cerrno>
#include <cstring>

namespace icecomp {

fatal_error allocation_failure() {
  return fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
}

fatal_error thread_start_failure(const std::system_error& e) {
  return fatal_error(kExitAlloc, "Cannot start a thread: " + e.code().message(),
                     "Thread start would exceed memory or process limit");
}

}  // namespace icecomp
