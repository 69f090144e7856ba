// The region module stays out of every run that does not ask for it, and
// is found only beside the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::run_program;
using testing::scratch_dir;

TEST(RegionModule, NeitherProgramLinksGdal) {
  for (const char* exe : {testing::icecomp_exe(), ICECOMP_MAP_EXE}) {
    const testing::run_result r = run_program("/usr/bin/ldd", {exe}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("libgdal"), std::string::npos) << exe;
    EXPECT_EQ(r.out.find("blas"), std::string::npos) << exe;
  }
}

TEST(RegionModule, IsLookedForOnlyBesideTheProgram) {
  scratch_dir dir;
  testing::lay_empty_inputs(dir);
  // A copy of the program in a folder without the module; the module
  // beside the working folder and on the library path is not taken.
  std::filesystem::create_directory(dir.file("bin"));
  std::filesystem::copy_file(testing::icecomp_exe(), dir.file("bin/icecomp"));
  const std::string module =
      std::filesystem::path(testing::icecomp_exe()).parent_path() / "icecomp-regions.so";
  std::filesystem::copy_file(module, dir.file("icecomp-regions.so"));
  testing::write_file(dir.file("mask.tif"), "x");
  const testing::run_result r =
      run_program("/usr/bin/env",
                  {"LD_LIBRARY_PATH=" + dir.path().string(), dir.file("bin/icecomp"), "-y", "1,1971,1,1971",
                   "--regions", "mask.tif", "--region-series", "r.csv"},
                  dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("The region module icecomp-regions.so is neither in " + dir.file("bin")),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(testing::file_exists(dir.file("r.csv")));
}

}  // namespace
}  // namespace icecomp
