// icecomp: monthly composite sea-ice concentration grids.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "run.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  icecomp::console con(1);
  try {
    icecomp::run(args, {con});
    return 0;
  } catch (const icecomp::fatal_error& e) {
    con.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  }
}
