// The outputs of a run do not depend on its number of threads: byte grids,
// CPT files, run log, series, NetCDF file, console and status are the same
// on 1, 2 and 4 threads and on every core, on the example set and on its
// noisy variant (scattered values and land).
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "threads/worker_pool.h"

namespace icecomp {
namespace {

using testing::read_file;
using testing::run_icecomp;
using testing::run_program;
using testing::run_result;
using testing::scratch_dir;

// What a run leaves: its console, status and every file it wrote.
struct run_outputs {
  run_result result;
  std::map<std::string, std::string> files;
};

// A run on `threads` threads: its default, set by the cores it may run on
// (so that the command line, which the NetCDF file records, stays the
// same), or with --threads when `option` is set.
run_outputs run_with_threads(const scratch_dir& inputs, std::vector<std::string> args, int threads,
                             bool option) {
  scratch_dir dir;
  for (const auto& entry : std::filesystem::directory_iterator(inputs.path()))
    std::filesystem::create_symlink(entry.path(), dir.path() / entry.path().filename());
  if (option) args.insert(args.end(), {"--threads", std::to_string(threads)});
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < threads; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
      ++taken;
    }
  }
  run_outputs out;
  out.result = run_icecomp(args, dir.path().string(), [&] {
    setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
    if (!option) sched_setaffinity(0, sizeof chosen, &chosen);
  });
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (!entry.is_symlink()) out.files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return out;
}

void expect_same(const run_outputs& one, const run_outputs& other, const std::string& what) {
  EXPECT_EQ(other.result.status, 0) << what;
  EXPECT_TRUE(other.result.out == one.result.out) << what << ": stdout differs";
  EXPECT_EQ(other.result.err, one.result.err) << what;
  ASSERT_EQ(other.files.size(), one.files.size()) << what;
  for (const auto& [name, bytes] : one.files) {
    const auto it = other.files.find(name);
    ASSERT_NE(it, other.files.end()) << name;
    // The NetCDF file's history holds the command line, --threads too.
    if (name.ends_with(".nc") && what.starts_with("--threads")) continue;
    EXPECT_TRUE(it->second == bytes) << name << " differs on " << what;
  }
}

void expect_same_on_any_thread_count(const scratch_dir& inputs, const std::vector<std::string>& args,
                                     size_t files) {
  const int cores = default_thread_count();
  const run_outputs one = run_with_threads(inputs, args, 1, false);
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  ASSERT_EQ(one.files.size(), files);
  for (int threads : {2, 4, cores}) {
    if (threads > cores) continue;  // more threads than cores: the option below
    expect_same(one, run_with_threads(inputs, args, threads, false), std::to_string(threads) + " threads");
  }
  expect_same(one, run_with_threads(inputs, args, 4, true), "--threads 4");
}

class ThreadCount : public ::testing::TestWithParam<bool> {};

TEST_P(ThreadCount, OutputsAreTheSameOnAnyNumberOfThreads) {
  const bool noisy = GetParam();
  scratch_dir inputs;
  std::vector<std::string> generate = {"--out",    inputs.path().string(), "--size", "0.1", "--years",
                                       "1969,1972"};
  if (noisy) generate.push_back("--noisy");
  const run_result made = run_program(testing::example_exe(), generate, "");
  ASSERT_EQ(made.status, 0) << made.err;
  // The years of the archive and of the charts alone; 40 months, five
  // batches of byte-grid records and of NetCDF chunks.
  expect_same_on_any_thread_count(
      inputs, {"-p", "1", "-y", "9,1969,12,1972", "--netcdf", "out.nc", "--series", "s.csv"}, 8);
  // The CPT files, on a shorter period.
  expect_same_on_any_thread_count(inputs, {"-tsv", "1", "-y", "12,1970,1,1971", "-9", "-999"}, 10);
}

INSTANTIATE_TEST_SUITE_P(ExampleSets, ThreadCount, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Noisy") : std::string("Plain");
                         });

}  // namespace
}  // namespace icecomp
