// icecomp: monthly composite sea-ice concentration grids.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/interrupts.h"
#include "base/program_start.h"
#include "run.h"

int main(int argc, char** argv) {
  icecomp::start_program();

  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  icecomp::console con(1);
  try {
    icecomp::run(args, {con});
    con.flush();
    icecomp::end_interrupts();
    return 0;
  } catch (const icecomp::fatal_error& e) {
    con.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    icecomp::end_interrupts();
    return e.status();
  }
}
