// Drawing one map of 1000 pixels: the whole picture (cells, graticule,
// labels, legend, PNG file) on the default threads and on one, against its
// floor, taking every pixel of the map back to longitude/latitude through
// PROJ on one thread, in one run. The target is under a second a map.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/grid.h"
#include "map/canvas.h"
#include "map/draw_map.h"
#include "map/map_layout.h"
#include "map/month_grid.h"
#include "map/projection.h"
#include "threads/worker_pool.h"

namespace {

using namespace icecomp::map;

// Draws one pseudo-random month into a PNG with two thread counts, and separately times the
// inverse projection alone. Each benchmark builds its own projection and layout from the same
// width, so all work on the same map rectangle and their times can be compared. A reporter
// collects seconds by function name while the benchmarks run; main then looks those names up and
// divides by the floor's time, so a renamed benchmark must be renamed there too.
constexpr int kWidth = 1000;

// A month with every value, a quarter of the cells empty.
const month_grid& test_grid() {
  static const month_grid grid = [] {
    month_grid g;
    g.file = "bench_mea.dat";
    g.when = year_month{1980, 3};
    std::mt19937 random(7);
    for (int c = 0; c < icecomp::kCells; ++c) {
      // The remainder is 0 for one draw in four, which leaves that cell empty. A value from 0 to
      // 101 is drawn even then, so each cell takes two draws.
      g.present[c] = random() % 4 != 0;
      g.value[c] = static_cast<int32_t>(random() % 102);
    }
    return g;
  }();
  return grid;
}

// The process id keeps simultaneous runs from overwriting each other's picture.
std::string picture_name() {
  return (std::filesystem::temp_directory_path() / ("icecomp-map-bench-" + std::to_string(getpid()) + ".png"))
      .string();
}

void draw_and_write(int threads, benchmark::State& state) {
  // Projection, layout and pool are set up before the loop, so their cost stays out of the time
  // per map; the canvas is new in each iteration and is timed.
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(kWidth, projection);
  icecomp::worker_pool pool(threads);
  const std::string name = picture_name();
  for (auto _ : state) {
    canvas picture(layout.width, layout.height);
    draw_month_map(picture, test_grid(), layout, projection, pool);
    picture.write_png(name);
  }
  std::filesystem::remove(name);
}

void BM_MapDefaultThreads(benchmark::State& state) { draw_and_write(icecomp::default_thread_count(), state); }
void BM_MapOneThread(benchmark::State& state) { draw_and_write(1, state); }

void BM_InverseProjectionFloor(benchmark::State& state) {
  const map_projection projection(kDefaultCrs);
  const map_layout layout = make_map_layout(kWidth, projection);
  // Rounds up so that a partly covered last column or row counts: a width of 812.5 gives 813
  // columns.
  const int columns = static_cast<int>(std::ceil(layout.map.width));
  const int rows = static_cast<int>(std::ceil(layout.map.height));
  std::vector<double> x(columns), y(columns);
  for (auto _ : state) {
    for (int row = 0; row < rows; ++row) {
      for (int k = 0; k < columns; ++k) {
        // Half a pixel is added to sample pixel centres.
        x[k] = layout.projected_x(layout.map.x + k + 0.5);
        y[k] = layout.projected_y(layout.map.y + row + 0.5);
      }
      projection.inverse(x.data(), y.data(), x.size());
      benchmark::DoNotOptimize(x.data());
    }
  }
}

// Wall time is what counts here, as the main thread's CPU time would miss work done on pool
// threads.
BENCHMARK(BM_InverseProjectionFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapDefaultThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration for the summary.
class time_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Skips aggregates such as the mean, and avoids dividing by zero. With repetitions the last
      // one stays: 2.4 s over 3 iterations is kept as 0.8.
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  time_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto floor = reporter.seconds.find("BM_InverseProjectionFloor");
  // A filter may have left the floor out; without it there is no ratio to print.
  if (floor == reporter.seconds.end() || floor->second <= 0) return 0;
  std::printf("\nfloor, the map's pixels through PROJ on one thread: %.0f ms\n", floor->second * 1e3);
  for (const char* run : {"BM_MapOneThread", "BM_MapDefaultThreads"}) {
    const auto it = reporter.seconds.find(run);
    if (it == reporter.seconds.end()) continue;
    // Adding 3 skips the "BM_" prefix. A floor of 0.2 s and a map of 0.5 s print 2.50x.
    std::printf("%s: %.0f ms a %d-pixel map, %.2fx the floor (target: under 1000 ms)\n", run + 3,
                it->second * 1e3, kWidth, it->second / floor->second);
  }
  return 0;
}
