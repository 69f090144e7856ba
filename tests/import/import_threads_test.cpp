// --threads holds the importer's sampling: on one thread it samples on the
// main thread beside the one that takes the interrupts, and the regional
// file is the same on one thread and on four.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_fixtures.h"
#include "support/thread_peak.h"

namespace icecomp::testing {
namespace {

TEST(ImportThreads, OneThreadSamplesOnTheMainThreadAndTheFileDoesNotChange) {
  scratch_dir dir;
  const std::string polar = polar_stereo_wkt();
  // A cap and a band of charts in a projected system (the transformation of
  // the sample points is the work spread over the pool), and one in
  // longitude and latitude.
  write_sigrid_chart(dir.file("cap_20100915.shp"), polar,
                     {sigrid_polygon("I", "92", "POLYGON ((" + parallel_ring(polar, 80.0, 2880) + "))")});
  write_sigrid_chart(dir.file("band_20100922.shp"), polar,
                     {sigrid_polygon("I", "50", box_polygon(polar, 10, 60, 80, 75)),
                      sigrid_polygon("W", "", box_polygon(polar, 80, 60, 150, 75))});
  write_sigrid_chart(dir.file("geo_20100929.shp"), wgs84_wkt(),
                     {sigrid_polygon("I", "30", box_polygon(wgs84_wkt(), 200, 50, 260, 70))});
  const std::vector<std::string> charts = {"cap_20100915.shp", "band_20100922.shp", "geo_20100929.shp"};

  std::string first;
  for (int threads : {1, 4}) {
    const std::string count = std::to_string(threads);
    const std::string out = dir.file(threads == 1 ? "t1.grd" : "t4.grd");
    std::vector<std::string> args = {"--out", out, "--code", "60", "--threads", count};
    args.insert(args.end(), charts.begin(), charts.end());
    const counted_run run = run_counting_threads(ICECOMP_IMPORT_EXE, args, dir.path().string());
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The pool's threads and the one that takes the interrupts.
    EXPECT_LE(run.peak_threads, threads + 1) << threads << " threads";
    const std::string bytes = read_file(out);
    if (threads == 1) {
      first = bytes;
      ASSERT_FALSE(first.empty());
    } else {
      EXPECT_TRUE(bytes == first) << "the regional file differs on " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace icecomp::testing
