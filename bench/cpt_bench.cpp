// Throughput of the CPT text writers against plain large sequential writes
// of the same number of bytes, both into files of one temp folder, in one
// run. The writers should be bound by the disk, not by formatting: the
// ratio printed at the end is the writer's time over the plain write's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/month_period.h"
#include "files/files.h"
#include "output/write_grd.h"
#include "output/write_tsv.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace {

constexpr int kMonthsWritten = 4;

// A temp folder for the run's files, removed at exit.
struct bench_folder {
  std::filesystem::path path;
  bench_folder() {
    path = std::filesystem::temp_directory_path() / ("icecomp-cpt-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~bench_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

bench_folder& folder() {
  static bench_folder f;
  return f;
}

// A finished store for January..April 1980 with concentrations, empty cells
// and counts as a real composite has them, its months, the pool and a
// console that goes to /dev/null.
struct cpt_pieces {
  icecomp::missing_code nodata{122};
  icecomp::composite_store store;
  std::vector<icecomp::period_month> months = icecomp::months_of_period({1, 1980, kMonthsWritten, 1980});
  icecomp::worker_pool pool;
  icecomp::console con{::open("/dev/null", O_WRONLY | O_CLOEXEC)};

  cpt_pieces() {
    store.allocate(1980, 1980);
    store.initialise(nodata, pool);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> value(0, 101), count(0, 40);
    for (int mm = 1; mm <= kMonthsWritten; ++mm) {
      icecomp::cell_stat* slice = store.slice(mm, 1980);
      for (int k = 0; k < icecomp::kCells; ++k) {
        const int n = count(random);
        if (n == 0 || k % 7 == 0) continue;  // about a fifth of the cells stay empty
        const int v = value(random);
        slice[k] = icecomp::cell_stat{int16_t(v * n), int16_t(n), int8_t(v), int8_t(v), 40, 0};
      }
    }
    store.finalise(nodata, pool);
  }

  // One whole CPT file by `Writer`, opened and closed as the run does.
  template <void (*Writer)(icecomp::out_file&, const icecomp::cpt_job&, icecomp::worker_pool&,
                           icecomp::console&)>
  void write(const std::string& name) {
    icecomp::out_file file;
    file.open(name, "CPT text composite file");
    Writer(file, icecomp::cpt_job{store, months, nodata, icecomp::kind_mea}, pool, con);
    file.close();
  }
};

cpt_pieces& state() {
  static std::unique_ptr<cpt_pieces> s = std::make_unique<cpt_pieces>();
  return *s;
}

size_t file_size(const std::string& name) { return std::filesystem::file_size(name); }

template <void (*Writer)(icecomp::out_file&, const icecomp::cpt_job&, icecomp::worker_pool&,
                         icecomp::console&)>
void BM_CptWriter(benchmark::State& bench) {
  cpt_pieces& s = state();
  const std::string name = (folder().path / "bench_mea.tsv").string();
  for (auto _ : bench) s.write<Writer>(name);
  bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(file_size(name)));
}

// The same number of bytes as one CPT file, in writes of about a month block.
void BM_PlainWrite(benchmark::State& bench) {
  cpt_pieces& s = state();
  const std::string reference = (folder().path / "reference_mea.tsv").string();
  s.write<icecomp::write_tsv2>(reference);
  const size_t total = file_size(reference);
  const size_t chunk = total / kMonthsWritten;
  std::vector<char> bytes(chunk, 'x');
  const std::string name = (folder().path / "plain.dat").string();
  for (auto _ : bench) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      bench.SkipWithError("cannot open the plain write file");
      return;
    }
    size_t left = total;
    while (left > 0) {
      const size_t n = left < chunk ? left : chunk;
      if (::write(fd, bytes.data(), n) != ssize_t(n)) {
        bench.SkipWithError("plain write failed");
        ::close(fd);
        return;
      }
      left -= n;
    }
    ::close(fd);
  }
  bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(total));
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CptWriter<icecomp::write_tsv1>)
    ->Name("BM_CptWriter/write_tsv1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CptWriter<icecomp::write_tsv2>)
    ->Name("BM_CptWriter/write_tsv2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps each benchmark's byte rate for the ratio at the end.
class rate_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
        rates[run.run_name.function_name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  rate_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto plain = reporter.rates.find("BM_PlainWrite");
  if (plain == reporter.rates.end() || plain->second <= 0) return 0;
  std::printf("\nplain sequential write: %.0f MB/s\n", plain->second / 1e6);
  for (const char* writer : {"BM_CptWriter/write_tsv1", "BM_CptWriter/write_tsv2"}) {
    const auto it = reporter.rates.find(writer);
    if (it == reporter.rates.end() || it->second <= 0) continue;
    std::printf("%s: %.0f MB/s, %.2fx the plain write's time (target 1.30x or less)\n", writer + 13,
                it->second / 1e6, plain->second / it->second);
  }
  return 0;
}
