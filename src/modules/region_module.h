// Loading the region module (modules/region_module_abi.h). It is looked for
// only beside the running program (/proc/self/exe) and in ../lib/icecomp/
// from there, the installed layout; never through the environment, the
// command line or the library search path, so that no input can choose
// code that the program runs.
#pragma once

#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/region_mask.h"
#include "modules/region_module_abi.h"

namespace icecomp {

inline constexpr const char* kRegionModuleName = "icecomp-regions.so";

struct region_module {
  icecomp_read_mask_fn read_mask = nullptr;
  icecomp_read_shapes_fn read_shapes = nullptr;
};

// Loads the module once per process (later calls return the same); a
// module that is missing, cannot be loaded or is of another version ends
// the run (status 2) naming `wanted_for`, the option that needs it.
const region_module& load_region_module(const std::string& wanted_for);

// Ends the run (status 2) with the module's error when `status` is not 0.
void check_module_status(int status, const icecomp_module_error& error);

// Reads and places a region mask through the module (loaded for the option
// --regions) on `threads` threads, the caller's included (1: on the
// caller's alone); its warnings are added to `warnings`. Every failure
// ends the run.
region_mask read_region_mask_file(const std::string& path, const std::string& names_path,
                                  const std::string& field, int threads, std::vector<std::string>& warnings);

// A region mask read on a thread of its own while the run reads its
// inputs: placing a mask takes a good fraction of a second. The placing
// uses `threads` threads; with 1 the run has no thread to spare, and the
// mask is read on the caller's thread when started. A mask or names file
// that does not exist ends the run at once, in the constructor; every
// other failure ends it when the mask is taken.
class pending_region_mask {
 public:
  pending_region_mask(std::string path, std::string names_path, std::string field, int threads);
  // Starts the reading (once); the run starts it when the store is filled,
  // so that it runs beside the inputs' reading rather than the filling.
  void start();
  pending_region_mask(const pending_region_mask&) = delete;
  pending_region_mask& operator=(const pending_region_mask&) = delete;
  ~pending_region_mask();

  // Waits for the mask, gives its warnings to `con` and returns it, or
  // ends the run with the reader's error.
  const region_mask& take(console& con);

 private:
  void read();  // the reading itself, its failure kept for `take`

  std::string path_, names_path_, field_;
  int threads_;
  std::thread reader_;
  region_mask mask_;
  std::vector<std::string> warnings_;
  std::exception_ptr error_;
  bool started_ = false;
  bool taken_ = false;
};

}  // namespace icecomp
