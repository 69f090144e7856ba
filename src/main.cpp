// icecomp: monthly composite sea-ice concentration grids.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "settings/main_program.h"
#include "base/fatal_error.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto state = std::make_unique<icecomp::data_def>(1);
  try {
    icecomp::run_main_program(*state, args);
    return 0;
  } catch (const icecomp::fatal_error& e) {
    state->con.flush();
    // What the run log got before the failure stays readable.
    try {
      state->unit_params.close();
    } catch (const icecomp::fatal_error&) {
    }
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  }
}
