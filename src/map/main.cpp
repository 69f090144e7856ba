// icecomp-map: maps of one month of a composite, and the series plot.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "map/map_program.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    icecomp::map::run_map_program(args, stdout);
    return 0;
  } catch (const icecomp::fatal_error& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  }
}
