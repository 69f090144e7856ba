// Helpers shared by the tests: scratch folders, files, running the tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/data_def.h"
#include "base/fatal_error.h"

namespace icecomp::testing {

// A fresh folder under the system's temp folder, removed on destruction.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Result of running a program.
struct run_result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // everything written to stdout
  std::string err;  // everything written to stderr
};

// Runs `exe` with `args` in folder `cwd`. `before_exec` runs in the child
// just before exec (e.g. to lower a resource limit).
run_result run_program(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                       const std::function<void()>& before_exec = {});
// Runs build/icecomp.
run_result run_icecomp(const std::vector<std::string>& args, const std::string& cwd,
                       const std::function<void()>& before_exec = {});
const char* icecomp_exe();
const char* example_exe();

// Calls `body` and returns the fatal_error it throws; fails the test when it
// throws none.
fatal_error expect_fatal(const std::function<void()>& body);

// Lays an empty control list and an empty blended archive into `dir`: the
// inputs of a run that ends well.
void lay_empty_inputs(const scratch_dir& dir);

// True in a build with AddressSanitizer, whose shadow memory does not fit
// under a lowered address-space limit.
bool built_with_address_sanitizer();

// A run state as the option scan would leave it for the period
// mm_start/yy_start .. mm_end/yy_end (default names, source codes), with the
// store allocated for its years, every cell empty for `nodata`, the counters
// zeroed and the console captured. `threads` sizes its worker pool.
std::unique_ptr<data_def> make_test_state(int32_t mm_start, int32_t yy_start, int32_t mm_end, int32_t yy_end,
                                          int16_t nodata = 122, int threads = default_thread_count());

// A dated record of a byte file: 10-byte date, 2-byte field, rows of
// (ncol + 2) bytes each, the cells taken from `cells` (row-major, ncol per
// row), the 2 trailing bytes of each row set to CR LF.
std::string make_record(const std::string& date, int ncol, int nrow, const std::vector<int8_t>& cells);

}  // namespace icecomp::testing
