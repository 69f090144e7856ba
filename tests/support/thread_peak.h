// How many threads a program runs at once, seen from outside: its task
// list in /proc, read about every half millisecond until it ends. A thread
// that lives for less than that can be missed, but none is ever counted
// that is not there, so a test of "at most N" never fails on a program
// that keeps to N.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp::testing {

struct counted_run {
  run_result result;
  int peak_threads = 0;  // the most tasks seen at once, the main thread included
};

// Runs `exe` with `args` in `cwd` (killed after two minutes) and counts its
// threads as it runs.
counted_run run_counting_threads(const std::string& exe, const std::vector<std::string>& args,
                                 const std::string& cwd);

}  // namespace icecomp::testing
