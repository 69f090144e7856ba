// The setting of the commit tests: a small run with every output but the
// NetCDF file over the outputs of an earlier run, and a run held at its
// second control entry (a FIFO the test feeds) with its folder locked and
// every temporary created.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp::testing {

extern const std::vector<std::string> kRunArgs;
// The run log, five byte grids, five CPT files and the series.
inline constexpr int kOutputs = 12;

// One entry with one record, an empty archive, and the outputs of an
// earlier run.
void lay_inputs_and_old_outputs(const scratch_dir& dir);
// Files of an output set (".icecomp-...") in the folder.
int own_files_in(const scratch_dir& dir);

class HeldRun {
 public:
  explicit HeldRun(const scratch_dir& dir);
  ~HeldRun() { release(); }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // Starts the run and waits until its temporaries are there.
  background_run* start(const std::vector<std::string>& args);
  // Ends the second entry's input once the run reads it: the run goes on.
  void release();

 private:
  // Whether the run has the FIFO open: closing the last writer before
  // would leave its open waiting for ever.
  bool reading_fifo() const;
  int temporaries() const;
  const scratch_dir& dir_;
  int writer_ = -1;
  std::unique_ptr<background_run> run_;
};

}  // namespace icecomp::testing
