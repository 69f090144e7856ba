// The whole tool with a region mask: the regional series against the
// series, the NetCDF region variable, and a bad mask changing nothing.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>

#include "mask_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::read_file;
using testing::run_icecomp;
using testing::run_program;
using testing::scratch_dir;

// Four quadrants of longitude over the whole grid, on the grid's own
// 0.25 degree cells in longitude and latitude: every cell in one region.
testing::raster_spec quadrant_raster() {
  testing::raster_spec r;
  r.srs_wkt = testing::wgs84_wkt();
  r.transform = {0, 0.25, 0, 90, 0, -0.25};
  r.width = 1440;
  r.height = 180;
  r.type = "Int16";
  for (int j = 0; j < 180; ++j) {
    for (int i = 0; i < 1440; ++i) r.values.push_back(10 + i / 360);
  }
  r.metadata = {{"flag_values", "10 11 12 13"}, {"flag_meanings", "Q1 Q2 Q3 Q4"}};
  return r;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

class RegionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::run_result gen =
        run_program(testing::example_exe(), {"--out", d, "--size", "0.1", "--years", "1971,1971"}, "");
    ASSERT_EQ(gen.status, 0) << gen.err;
    testing::write_raster(dir.file("quadrants.tif"), quadrant_raster());
  }
  scratch_dir dir;
  const std::string d = dir.path().string();
};

TEST_F(RegionRun, RegionsSumToTheWholeGridEveryMonthAndTheNetcdfFileNamesThem) {
  const testing::run_result run =
      run_icecomp({"-y", "1,1971,12,1971", "--series", "s.csv", "--regions", "quadrants.tif",
                   "--region-series", "r.csv", "--netcdf", "o.nc", "--quiet"},
                  d);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto rows = csv_rows(read_file(d + "/r.csv"));
  const auto series = csv_rows(read_file(d + "/s.csv"));
  ASSERT_EQ(rows.size(), 1 + 12 * 5u);
  EXPECT_EQ(rows[0][2], "region_code");
  for (size_t m = 0; m < 12; ++m) {
    const auto& all = rows[1 + 5 * m];
    ASSERT_EQ(all[3], "all");
    // The whole-grid row is the series' row.
    EXPECT_EQ(all[4], series[1 + m][2]) << "month " << m + 1;
    EXPECT_EQ(all[5], series[1 + m][3]);
    for (const size_t column : {4u, 5u, 6u}) {
      double sum = 0;
      for (size_t r = 1; r <= 4; ++r) sum += std::stod(rows[1 + 5 * m + r][column]);
      // Each field is rounded to 0.1 km².
      EXPECT_NEAR(sum, std::stod(all[column]), 0.25) << "month " << m + 1 << " column " << column;
    }
  }
  int nc = -1, var = -1;
  ASSERT_EQ(nc_open((d + "/o.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  ASSERT_EQ(nc_inq_varid(nc, "region", &var), NC_NOERR);
  short corner[2] = {0, 0};
  const size_t west[] = {179, 0}, east[] = {0, 1439};
  nc_get_var1_short(nc, var, west, &corner[0]);
  nc_get_var1_short(nc, var, east, &corner[1]);
  char meanings[64] = {};
  nc_get_att_text(nc, var, "flag_meanings", meanings);
  nc_close(nc);
  EXPECT_EQ(corner[0], 10);
  EXPECT_EQ(corner[1], 13);
  EXPECT_STREQ(meanings, "Q1 Q2 Q3 Q4");
}

// The NetCDF file's region variable is itself a mask that places every
// cell where the first mask did.
TEST_F(RegionRun, TheNetcdfRegionVariableReadBackAsAMaskGivesTheSameSeries) {
  ASSERT_EQ(run_icecomp({"-y", "1,1971,3,1971", "--quiet", "--regions", "quadrants.tif", "--region-series",
                         "a.csv", "--netcdf", "o.nc"},
                        d)
                .status,
            0);
  const testing::run_result again = run_icecomp(
      {"-y", "1,1971,3,1971", "--quiet", "--regions", "NETCDF:\"o.nc\":region", "--region-series", "b.csv"},
      d);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file(d + "/a.csv"), read_file(d + "/b.csv"));
}

TEST_F(RegionRun, AMonthWithoutObservationsHasEmptyFields) {
  // December 1972 lies past the generated charts and the archive.
  const testing::run_result run =
      run_icecomp({"-y", "12,1972,12,1972", "--regions", "quadrants.tif", "--region-series", "r.csv"}, d);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = csv_rows(read_file(d + "/r.csv"));
  ASSERT_EQ(rows.size(), 6u);
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 8u);
    EXPECT_EQ(rows[r][4], "");
    EXPECT_EQ(rows[r][5], "");
    EXPECT_EQ(rows[r][6], "0.0");
  }
}

// GDAL's libraries, loaded with the module, must not stall a run under an
// address-space limit (a BLAS thread pool would).
TEST_F(RegionRun, AMaskRunUnderAnAddressSpaceLimitCompletes) {
  if (testing::built_with_address_sanitizer() || testing::built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  testing::background_run run(
      testing::icecomp_exe(),
      {"-y", "1,1971,2,1971", "--quiet", "--regions", "quadrants.tif", "--region-series", "r.csv"}, d, [] {
        struct rlimit l = {1024u << 20, 1024u << 20};
        setrlimit(RLIMIT_AS, &l);
      });
  const testing::run_result r = run.finish(std::chrono::seconds(120));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing::file_exists(d + "/r.csv"));
}

// A thread's stack is as large as the stack limit: at 256 MB, the thread
// that reads the mask finds no room under a 600 MB address-space limit (the
// run's own pools go on with the threads they have). The run ends with
// status 1 and says so; no output and no temporary is left.
TEST_F(RegionRun, AMaskThreadThatCannotStartEndsTheRunWithStatusOne) {
  if (testing::built_with_address_sanitizer() || testing::built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  const auto before = testing::folder_copy(dir);
  testing::background_run run(
      testing::icecomp_exe(),
      {"-y", "1,1971,2,1971", "--quiet", "--regions", "quadrants.tif", "--region-series", "r.csv"}, d, [] {
        const struct rlimit stack = {256u << 20, 256u << 20};
        setrlimit(RLIMIT_STACK, &stack);
        const struct rlimit space = {600u << 20, 600u << 20};
        setrlimit(RLIMIT_AS, &space);
      });
  const testing::run_result r = run.finish(std::chrono::seconds(120));
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string first = "Cannot start a thread: ";
  EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
  EXPECT_NE(r.err.find("\nThread start would exceed memory or process limit\n"), std::string::npos) << r.err;
  EXPECT_EQ(testing::changes(before, testing::folder_copy(dir)), "");
}

TEST_F(RegionRun, ABadMaskEndsTheRunWithStatusTwoAndChangesNoOutput) {
  ASSERT_EQ(run_icecomp({"-y", "1,1971,3,1971", "--quiet"}, d).status, 0);
  testing::write_file(d + "/names.txt", "1,land\n");
  testing::write_file(d + "/text.tif", "no raster\n");
  const auto before = testing::folder_copy(dir);
  struct {
    std::vector<std::string> mask;
    std::string first_line;
  } cases[] = {
      {{"--regions", "missing.tif"}, "region mask missing.tif"},
      {{"--regions", "text.tif"}, "region mask text.tif"},
      {{"--regions", "quadrants.tif", "--regions-names", "names.txt"}, "region mask quadrants.tif"},
      // The mask may not be an output of the run.
      {{"--regions", "quadrants.tif", "--region-series", "quadrants.tif"}, "regional series file"},
      // Nor the file of a mask named in GDAL's syntax for a part of a file.
      {{"--regions", "GTIFF_DIR:1:quadrants.tif", "--series", "quadrants.tif"}, "series file"},
      {{"--regions", "NETCDF:\"quadrants.tif\":x", "--netcdf", "quadrants.tif"}, "NetCDF file"},
      {{"--regions", "/vsigzip/quadrants.tif", "--region-series", "quadrants.tif"}, "regional series file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-y", "1,1971,3,1971", "--quiet", "--region-series", "r.csv"};
    args.insert(args.end(), c.mask.begin(), c.mask.end());
    const testing::run_result run = run_icecomp(args, d);
    EXPECT_EQ(run.status, 2) << c.first_line;
    EXPECT_EQ(run.err.substr(0, c.first_line.size()), c.first_line) << run.err;
    EXPECT_EQ(testing::changes(before, testing::folder_copy(dir)), "") << c.first_line;
  }
}

}  // namespace
}  // namespace icecomp
