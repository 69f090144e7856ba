// The fixed sequence of a run: options, folder locks, run log header,
// control list, preparation, store, regional files, blended archive,
// statistics, finalisation, NetCDF file, byte-grid files, CPT files, series,
// and the commit of every output.
#pragma once

#include <span>
#include <string_view>

#include "base/console.h"
#include "files/file_system.h"
#include "threads/worker_pool.h"

namespace icecomp {

// What a run is given besides its arguments: the console for the progress
// display, the file system every file goes through and the number of
// threads for the passes over the store.
struct run_context {
  console& con;
  file_system& fs = disk();
  int threads = default_thread_count();
};

// Runs the whole sequence for `args` (the arguments after the program
// name); returns normally after a complete run (exit status 0) and throws
// fatal_error otherwise.
void run(std::span<const std::string_view> args, const run_context& context);

}  // namespace icecomp
