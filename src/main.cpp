// icecomp: monthly composite sea-ice concentration grids.
#include <cstdio>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"
#include "files/program_start.h"
#include "run.h"

int main(int argc, char** argv) {
  icecomp::start_program("icecomp");

  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  icecomp::console con(1);
  const auto end_with = [&con](const icecomp::fatal_error& e) {
    con.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    icecomp::end_interrupts();
    return e.status();
  };
  try {
    icecomp::run(args, {con});
    con.flush();
    icecomp::end_interrupts();
    return 0;
  } catch (const icecomp::fatal_error& e) {
    return end_with(e);
  } catch (const std::bad_alloc&) {
    return end_with(icecomp::allocation_failure());
  } catch (const std::system_error& e) {
    // A thread that could not be started (the run's own pools go on
    // without; a library's thread cannot).
    return end_with(icecomp::thread_start_failure(e));
  }
}
