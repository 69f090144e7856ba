// icecomp: monthly composite sea-ice concentration grids.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"
#include "files/program_start.h"
#include "run.h"

int main(int argc, char** argv) {
  icecomp::start_program("icecomp");

  // With argc 0 there is no program name to skip, and the list stays empty.
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  icecomp::console con(1);
  const auto end_with = [&con](const icecomp::fatal_error& e) {
    // Pending console text goes out ahead of the error lines.
    con.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    icecomp::end_interrupts();
    return e.status();
  };
  // con lives outside the call, so it still exists when end_with flushes it after a failed run.
  if (const auto e = icecomp::fatal_error_of([&] { icecomp::run(args, {con}); })) return end_with(*e);
  con.flush();
  icecomp::end_interrupts();
  return 0;
}
