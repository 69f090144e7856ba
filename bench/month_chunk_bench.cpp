// The cut of one month's NetCDF chunks: cut_month (AVX2 where the machine
// has it) against cut_month_plain, on a finished month as a real composite
// has it, in one run. The ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/cell_stat.h"
#include "base/grid.h"
#include "best_times.h"
#include "netcdf/month_chunk.h"

namespace {

// Pack ice in the north, a marginal zone, open water in the south, a fifth
// of the cells empty, the mean rounded up in about half the cells, a few
// services each over its own sector (so the source row runs in codes), and
// now and then a mixed cell.
std::vector<icecomp::cell_stat> make_slice() {
  std::vector<icecomp::cell_stat> slice(icecomp::kCells);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-10, 10), count(1, 12), empty(0, 4), coin(0, 1), mixed(0, 49);
  constexpr int8_t kCodes[] = {40, 50, 60, 5};
  for (int j = 0; j < icecomp::kRows; ++j) {
    for (int i = 0; i < icecomp::kCols; ++i) {
      icecomp::cell_stat& c = slice[static_cast<size_t>(j) * icecomp::kCols + static_cast<size_t>(i)];
      if (empty(random) == 0) {
        c = icecomp::cell_stat{122, 0, 110, 0, 122, 0};
        continue;
      }
      // Cover falls from full at the pole to none 30 degrees south of it.
      int v = 101 - (j * 101) / 120 + noise(random);
      v = v < 0 ? 0 : (v > 101 ? 101 : v);
      const auto b = static_cast<int8_t>(v);
      const int8_t src = mixed(random) == 0 ? int8_t{0} : kCodes[(i / 360 + j / 45) % 4];
      c = icecomp::cell_stat{
          int16_t(v), int16_t(count(random)), b, b, src, int8_t(v < 100 ? coin(random) : 0)};
    }
  }
  return slice;
}

const std::vector<icecomp::cell_stat>& slice() {
  static const std::vector<icecomp::cell_stat> s = make_slice();
  return s;
}

constexpr int64_t kSliceBytes = int64_t{icecomp::kCells} * sizeof(icecomp::cell_stat);

// range(0): shuffled (the compressed file's layout) or not; min_obs 1.
template <void (*Cut)(const icecomp::cell_stat*, int, bool, icecomp::month_chunks&)>
void BM_CutMonth(benchmark::State& bench) {
  const std::vector<icecomp::cell_stat>& s = slice();
  const bool shuffled = bench.range(0) != 0;
  icecomp::month_chunks out;
  for (auto _ : bench) {
    Cut(s.data(), 1, shuffled, out);
    benchmark::DoNotOptimize(out.raw[0].data());
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(bench.iterations() * kSliceBytes);
}

BENCHMARK(BM_CutMonth<icecomp::cut_month_plain>)
    ->Name("BM_CutMonthPlain")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_CutMonth<icecomp::cut_month>)
    ->Name("BM_CutMonth")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  bench::best_times reporter;
  if (!bench::run_benchmarks(argc, argv, reporter)) return 1;
  std::printf("\n");
  for (const char* args : {"1", "0"}) {
    const auto plain = reporter.seconds.find(std::string("BM_CutMonthPlain/") + args);
    const auto vector = reporter.seconds.find(std::string("BM_CutMonth/") + args);
    if (plain == reporter.seconds.end() || vector == reporter.seconds.end() || vector->second <= 0) continue;
    std::printf("%s nobs: cut_month %.1f us, cut_month_plain %.1f us, %.2fx faster\n",
                args[0] == '1' ? "shuffled" : "interleaved", vector->second * 1e6, plain->second * 1e6,
                plain->second / vector->second);
  }
  return 0;
}
