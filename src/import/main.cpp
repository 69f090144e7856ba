// icecomp-import: ice charts and concentration rasters into a regional
// grid file and its control-list entry. The program's main, run inside
// its module (module_entry.cpp).
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"
#include "files/program_start.h"
#include "import/import_main.h"
#include "import/import_program.h"

int import_main(int argc, char** argv) {
  icecomp::start_program("icecomp-import");

  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Progress lines only on a terminal; a log file gets the summary alone.
  icecomp::console progress(isatty(1) ? 1 : icecomp::console::kDiscard);
  icecomp::console out(1);
  const auto end_with = [&](const icecomp::fatal_error& e) {
    progress.flush();
    out.flush();
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    icecomp::end_interrupts();
    return e.status();
  };
  // Memory and threads run out as exceptions, which unwind through the
  // output set: its temporaries are removed.
  if (const auto e = icecomp::fatal_error_of([&] { icecomp::import::run_import(args, progress, out); }))
    return end_with(*e);
  progress.flush();
  out.flush();
  icecomp::end_interrupts();
  return 0;
}
