// Cost of the extent and area series on one finished month slice against a
// plain read pass of the same slice, in one run. The series rides on the
// finalisation pass, which has just written the slice, so both read it from
// the cache here. The ratio and the estimate for a full-size run are
// printed at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/cell_stat.h"
#include "base/grid.h"
#include "best_times.h"
#include "series/series_accumulator.h"

namespace {

// A finished month as a real composite has it: pack ice in the north, a
// marginal zone, open water in the south, a fifth of the cells empty, a few
// services' codes.
std::vector<icecomp::cell_stat> make_slice() {
  std::vector<icecomp::cell_stat> slice(icecomp::kCells);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-10, 10), count(1, 12), empty(0, 4), code(0, 3);
  constexpr int8_t kCodes[] = {40, 50, 60, 5};
  for (int j = 0; j < icecomp::kRows; ++j) {
    for (int i = 0; i < icecomp::kCols; ++i) {
      icecomp::cell_stat& c = slice[static_cast<size_t>(j) * icecomp::kCols + static_cast<size_t>(i)];
      if (empty(random) == 0) {
        c = icecomp::cell_stat{122, 0, 122, 122, 122, 0};
        continue;
      }
      // Cover falls from full at the pole to none 30 degrees south of it.
      int v = 101 - (j * 101) / 120 + noise(random);
      v = v < 0 ? 0 : (v > 101 ? 101 : v);
      const auto b = static_cast<int8_t>(v);
      c = icecomp::cell_stat{int16_t(v), int16_t(count(random)), b, b, kCodes[code(random)], 0};
    }
  }
  return slice;
}

const std::vector<icecomp::cell_stat>& slice() {
  static const std::vector<icecomp::cell_stat> s = make_slice();
  return s;
}

constexpr int64_t kSliceBytes = int64_t{icecomp::kCells} * sizeof(icecomp::cell_stat);

// The least a pass can do: read every cell's 8 bytes once, as one word,
// and keep a sum so that nothing is optimised away.
void BM_ReadPass(benchmark::State& bench) {
  const std::vector<icecomp::cell_stat>& s = slice();
  for (auto _ : bench) {
    uint64_t sum = 0;
    for (const icecomp::cell_stat& c : s) {
      uint64_t word;
      std::memcpy(&word, &c, sizeof word);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.SetBytesProcessed(bench.iterations() * kSliceBytes);
}

void BM_SeriesAddMonth(benchmark::State& bench) {
  const std::vector<icecomp::cell_stat>& s = slice();
  icecomp::series_accumulator series({{1980, 1}}, 1);
  for (auto _ : bench) {
    series.add_month(0, s.data());
    benchmark::DoNotOptimize(series.totals(0).extent_km2);
  }
  bench.SetBytesProcessed(bench.iterations() * kSliceBytes);
}

BENCHMARK(BM_ReadPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SeriesAddMonth)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  bench::best_times reporter;
  if (!bench::run_benchmarks(argc, argv, reporter)) return 1;
  const auto read = reporter.seconds.find("BM_ReadPass");
  const auto series = reporter.seconds.find("BM_SeriesAddMonth");
  if (read == reporter.seconds.end() || series == reporter.seconds.end() || read->second <= 0) return 0;
  // A full-size run: 1356 months, shared by 8 threads, in a run of 4.4 s.
  constexpr double kMonthsFullSize = 1356, kThreads = 8, kRunSeconds = 4.4;
  const double added = series->second * kMonthsFullSize / kThreads;
  std::printf("\nseries on one month: %.3f ms, %.2fx a plain read pass of the slice (%.3f ms)\n",
              series->second * 1e3, series->second / read->second, read->second * 1e3);
  std::printf(
      "full-size run (1356 months on 8 threads): +%.3f s, %.2f %% of a %.1f s run (target under 2 %%)\n",
      added, 100 * added / kRunSeconds, kRunSeconds);
  return 0;
}
