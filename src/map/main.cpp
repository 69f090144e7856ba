// icecomp-map: maps of one month of a composite, and the series plot.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"
#include "files/program_start.h"
#include "map/map_program.h"

namespace {

int end_with(const icecomp::fatal_error& e) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
  return e.status();
}

// Memory and threads run out as exceptions, which unwind through the
// picture's output set: its temporary is removed.
int run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto e = icecomp::fatal_error_of([&] { icecomp::map::run_map_program(args, stdout); });
  return e ? end_with(*e) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: a signal removes the picture's temporary.
  icecomp::start_program("icecomp-map");
  const int status = run(argc, argv);
  icecomp::end_interrupts();
  // Hands back cairo's and fontconfig's font caches, so that a leak
  // checker sees only what the program itself failed to release.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}
