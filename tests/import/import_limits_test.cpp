// The importer under an address-space limit: it imports, or it ends with
// status 1 and the allocation message, never by a signal, and leaves no
// temporary behind.
#include <cpl_string.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// A raster of the polar grid's extent at 20,000 x 20,000 pixels (about
// 400 m), written sparse: a few kilobytes on the disk, every pixel 0 %,
// 3.2 GB when read whole as doubles.
void write_large_sparse_raster(const std::string& path) {
  GDALAllRegister();
  constexpr int kSide = 20000;
  char** options = CSLSetNameValue(nullptr, "SPARSE_OK", "TRUE");
  options = CSLSetNameValue(options, "TILED", "YES");
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), kSide, kSide, 1, GDT_Byte, options);
  CSLDestroy(options);
  ASSERT_NE(ds, nullptr);
  double transform[6] = {kPolarGridTransform[0],
                         kPolarGridTransform[1] * kPolarGridColumns / kSide,
                         0,
                         kPolarGridTransform[3],
                         0,
                         kPolarGridTransform[5] * kPolarGridRows / kSide};
  GDALSetGeoTransform(ds, transform);
  GDALSetProjection(ds, polar_stereo_wkt().c_str());
  GDALClose(ds);
}

TEST(ImportLimits, UnderAnAddressSpaceLimitAnImportEndsWithStatusOneOrImportsLeavingNoTemporary) {
  if (built_with_address_sanitizer() || built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  write_sigrid_chart(dir.file("small_20100301.shp"), wgs84,
                     {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
  write_large_sparse_raster(dir.file("large_20100302.tif"));
  write_file(dir.file("ctl.txt"), "; regional files\n");
  const auto before = folder_copy(dir);
  const struct {
    const char* chart;
    bool may_fail;
  } cases[] = {{"small_20100301.shp", false}, {"large_20100302.tif", true}};
  for (const auto& c : cases) {
    background_run run(ICECOMP_IMPORT_EXE,
                       {"--out", "a.grd", "--code", "50", "--control", "ctl.txt", c.chart},
                       dir.path().string(), [] {
                         const struct rlimit limit = {1536u << 20, 1536u << 20};
                         setrlimit(RLIMIT_AS, &limit);
                       });
    const run_result r = run.finish(std::chrono::seconds(120));
    if (c.may_fail && r.status == 1) {
      EXPECT_EQ(r.err, "Cannot allocate memory\nAllocation would exceed memory limit\n") << c.chart;
      EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.chart;
    } else {
      EXPECT_EQ(r.status, 0) << c.chart << "\n" << r.err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename().string().rfind(".icecomp-", 0), 0u)
          << c.chart << ": " << entry.path();
    std::filesystem::remove(dir.file("a.grd"));
    write_file(dir.file("ctl.txt"), "; regional files\n");
  }
}

// A thread's stack is as large as the stack limit: at 1 GB none fits under
// a 600 MB address-space limit, not even the first, which takes the
// interrupts at the start. The program ends there with status 1.
TEST(ImportLimits, AProgramWhoseFirstThreadCannotStartEndsWithStatusOne) {
  if (built_with_address_sanitizer() || built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  scratch_dir dir;
  const std::string wgs84 = wgs84_wkt();
  write_sigrid_chart(dir.file("small_20100301.shp"), wgs84,
                     {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
  lay_empty_inputs(dir);
  const auto before = folder_copy(dir);
  const struct {
    std::string exe;
    std::vector<std::string> args;
  } cases[] = {{ICECOMP_IMPORT_EXE, {"--out", "a.grd", "--code", "50", "small_20100301.shp"}},
               {icecomp_exe(), {"-y", "1,1971,2,1971", "--quiet"}}};
  for (const auto& c : cases) {
    const run_result r = run_program(c.exe, c.args, dir.path().string(), [] {
      const struct rlimit stack = {1024u << 20, 1024u << 20};
      setrlimit(RLIMIT_STACK, &stack);
      const struct rlimit space = {600u << 20, 600u << 20};
      setrlimit(RLIMIT_AS, &space);
    });
    EXPECT_EQ(r.status, 1) << c.exe << "\n" << r.err;
    const std::string first = "Cannot start a thread: ";
    EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
    EXPECT_NE(r.err.find("\nThread start would exceed memory or process limit\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.exe;
  }
}

}  // namespace
}  // namespace icecomp::testing
