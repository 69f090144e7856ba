// --threads holds every pool of a run, the placing of a region mask
// included: on one thread icecomp and icecomp-map run on the main thread
// beside the thread that takes the interrupts, and what they write is the
// same on one thread and on four.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mask_fixture.h"
#include "support/test_support.h"
#include "support/thread_peak.h"

namespace icecomp {
namespace {

using testing::counted_run;
using testing::read_file;
using testing::run_counting_threads;
using testing::scratch_dir;

// The main thread and the one that takes the interrupts.
constexpr int kOneThreadRun = 2;

// Every file of a folder that a run wrote (the inputs are links).
std::map<std::string, std::string> written_files(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (!entry.is_symlink()) files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

class ThreadLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::run_result gen =
        testing::run_program(testing::example_exe(),
                             {"--out", inputs.path().string(), "--size", "0.1", "--years", "1971,1971"}, "");
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string polar = testing::polar_stereo_wkt();
    testing::write_raster(inputs.file("plan.tif"), testing::plan_raster(polar));
    testing::write_polygon_layer(inputs.file("plan.geojson"), testing::plan_polygons(polar));
  }

  // A run of `exe` in a folder of its own that sees the inputs; its files
  // come back in `files`.
  counted_run run_in_copy(const std::string& exe, std::vector<std::string> args, int threads,
                          std::map<std::string, std::string>& files) {
    scratch_dir dir;
    for (const auto& entry : std::filesystem::directory_iterator(inputs.path()))
      std::filesystem::create_symlink(entry.path(), dir.path() / entry.path().filename());
    args.insert(args.end(), {"--threads", std::to_string(threads)});
    counted_run run = run_counting_threads(exe, args, dir.path().string());
    files = written_files(dir);
    return run;
  }

  scratch_dir inputs;
};

TEST_F(ThreadLimit, OneThreadPlacesTheMaskOnTheMainThreadAndTheOutputsDoNotChange) {
  const std::vector<std::string> base = {"-y",       "1,1971,12,1971", "--region-series", "r.csv",
                                         "--netcdf", "o.nc",           "--quiet"};
  const std::vector<std::vector<std::string>> masks = {
      {"--regions", "plan.tif"}, {"--regions", "plan.geojson", "--regions-field", "name"}};
  for (const auto& mask : masks) {
    std::vector<std::string> args = base;
    args.insert(args.end(), mask.begin(), mask.end());
    std::map<std::string, std::string> one, four;
    const counted_run single = run_in_copy(testing::icecomp_exe(), args, 1, one);
    ASSERT_EQ(single.result.status, 0) << single.result.err;
    EXPECT_LE(single.peak_threads, kOneThreadRun) << mask[1];
    const counted_run several = run_in_copy(testing::icecomp_exe(), args, 4, four);
    ASSERT_EQ(several.result.status, 0) << several.result.err;
    // Four for the run's pool and four for the mask's (its reader the
    // first), the interrupts, the two files of the archive read ahead and
    // the NetCDF file's storing.
    EXPECT_LE(several.peak_threads, 4 + 4 + 1 + 2 + 1) << mask[1];
    EXPECT_EQ(single.result.out, several.result.out);
    EXPECT_EQ(single.result.err, several.result.err);
    ASSERT_EQ(one.size(), four.size());
    ASSERT_EQ(one.size(), 7u);  // five byte grids, the regional series and the NetCDF file
    for (const auto& [name, bytes] : one) {
      // The NetCDF file's history holds the command line, --threads too.
      if (name.ends_with(".nc")) continue;
      EXPECT_TRUE(four[name] == bytes) << name << " differs on 4 threads with " << mask[1];
    }
  }
}

TEST_F(ThreadLimit, TheMapOnOneThreadPlacesItsMaskAndDrawsOnTheMainThread) {
  std::map<std::string, std::string> grids;
  const counted_run made =
      run_in_copy(testing::icecomp_exe(), {"-y", "1,1971,1,1971", "--quiet", "-o", "c"}, 1, grids);
  ASSERT_EQ(made.result.status, 0) << made.result.err;
  for (const auto& [name, bytes] : grids) testing::write_file(inputs.file(name), bytes);
  const std::vector<std::string> args = {"c",  "--regions", "plan.tif", "--coast", "plan.geojson",
                                         "-o", "m.png"};
  std::map<std::string, std::string> one, four;
  const counted_run single = run_in_copy(ICECOMP_MAP_EXE, args, 1, one);
  ASSERT_EQ(single.result.status, 0) << single.result.err;
  EXPECT_LE(single.peak_threads, kOneThreadRun);
  const counted_run several = run_in_copy(ICECOMP_MAP_EXE, args, 4, four);
  ASSERT_EQ(several.result.status, 0) << several.result.err;
  EXPECT_LE(several.peak_threads, 4 + 1);
  ASSERT_EQ(one.count("m.png"), 1u);
  EXPECT_TRUE(one["m.png"] == four["m.png"]) << "the picture differs on 4 threads";
}

}  // namespace
}  // namespace icecomp
