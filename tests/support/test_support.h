// Helpers shared by the tests: scratch folders, files, running the tool.
#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp::testing {

// The four signals a run takes as an interrupt, for tests over each of
// them (named by `name` in the test's name).
struct signal_case {
  int sig;
  const char* name;
};
inline constexpr std::array<signal_case, 4> kInterruptSignals = {
    {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}}};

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

// Name and bytes of every entry of a folder ("(not a file)" for a folder or
// a pipe), to compare a folder before and after a run.
std::map<std::string, std::string> folder_copy(const scratch_dir& dir);
// The names that differ between two copies of a folder, one per line
// ("NAME is gone", "NAME changed", "NAME is new"); empty when none does.
std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after);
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
struct background_streams;

// A program started in the background, its output read as it comes;
// `finish` waits for it to end.
class background_run {
 public:
  background_run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                 const std::function<void()>& before_exec = {});
  ~background_run();
  background_run(const background_run&) = delete;
  background_run& operator=(const background_run&) = delete;
  int pid() const { return pid_; }
  // Waits for the program to end; one still running after `limit` is
  // killed (SIGKILL, status 137), so that a test never hangs on it.
  run_result finish(std::chrono::milliseconds limit = std::chrono::milliseconds::max());

 private:
  int pid_ = -1;
  std::unique_ptr<background_streams> streams_;
};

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
// True in a build with ThreadSanitizer, which maps even more of it.
bool built_with_thread_sanitizer();

// The pieces a reader or writer under test works on, each built on its
// own (a captured console is a console(-1), a pool a worker_pool(n)).

// A store allocated for the years of `period` (none when it is inverted)
// with every cell empty for `nodata`, filled by a pool of `threads`.
std::unique_ptr<composite_store> make_store(const composite_period& period,
                                            missing_code nodata = missing_code(),
                                            int threads = default_thread_count());
// Zeroed counts, on the heap (the table is 190 KB).
std::unique_ptr<source_counts> make_counts();

// The period of whole years yy_start..yy_end.
inline composite_period whole_years(int32_t yy_start, int32_t yy_end) { return {1, yy_start, 12, yy_end}; }

// A dated record of a byte file: 10-byte date, 2-byte field, rows of
// (ncol + 2) bytes each, the cells taken from `cells` (row-major, ncol per
// row), the 2 trailing bytes of each row set to CR LF.
std::string make_record(const std::string& date, int ncol, int nrow, const std::vector<int8_t>& cells);

}  // namespace icecomp::testing
