// The fatal errors of a run that the system could not give what it needed:
// memory, or a thread. Both end the run with status 1 (kExitAlloc), as an
// allocation of the store or a buffer does; the caller reaches them by
// catching std::bad_alloc (or std::length_error, a size past what can be
// allocated) and the std::system_error of a thread start, after the
// exception has unwound through the output set, so that no temporary is
// left behind.
#pragma once

#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "base/fatal_error.h"

namespace icecomp {

// "Cannot allocate memory" / "Allocation would exceed memory limit".
fatal_error allocation_failure();

// "Cannot start a thread: <the system's reason>" / "Thread start would
// exceed memory or process limit".
fatal_error thread_start_failure(const std::system_error& e);

// Runs `body` and returns the fatal error that ended it, if any: its own,
// or an allocation or thread failure as one of the two above. The
// exception has unwound through `body`'s frames (and its output set) by
// the time the caller prints it. How every program's main ends its run.
template <class Body>
std::optional<fatal_error> fatal_error_of(Body&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const fatal_error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return allocation_failure();
  } catch (const std::length_error&) {  // a size past what can be allocated
    return allocation_failure();
  } catch (const std::system_error& e) {
    return thread_start_failure(e);
  }
}

}  // namespace icecomp
