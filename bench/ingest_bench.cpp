// Ingestion speed: a full-width regional grid file and the blended archive,
// each against a plain sequential read of the same bytes in the same run.
// Reported as records per second (items) and bytes per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/grid.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "files/files.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace {

using namespace icecomp;

constexpr int kRegionalRecords = 48;  // four a month for one year
constexpr int kArchiveRecords = 24;   // two a month for one year
constexpr int32_t kYear = 1950;

// Input files in a folder of their own, made once for the whole run.
struct bench_files {
  std::filesystem::path dir;
  std::string regional;
  std::string archive_dat;
  std::string archive_src;
  size_t regional_bytes = 0;
  size_t archive_bytes = 0;  // both files

  bench_files() {
    dir = std::filesystem::temp_directory_path() / ("icecomp-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    regional = (dir / "full_width.grd").string();
    archive_dat = (dir / "mosaic_blended.dat").string();
    archive_src = (dir / "mosaic_blended.src").string();
    std::mt19937 rng(12345);
    // Mostly concentrations, some special values and some missing bytes, as
    // in real charts.
    auto concentration = [&] {
      const uint32_t r = rng() % 160;
      return static_cast<char>(r < 101 ? r : (r < 120 ? 101 + r % 10 : (r < 140 ? 122 : 255)));
    };
    regional_bytes = write_records(regional, kRegionalRecords, kRows, [&](int) { return concentration(); });
    const char kRawSources[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    archive_bytes =
        write_records(archive_dat, kArchiveRecords, kRows + 1, [&](int) { return concentration(); });
    archive_bytes += write_records(archive_src, kArchiveRecords, kRows + 1,
                                   [&](int) { return kRawSources[rng() % sizeof kRawSources]; });
  }
  ~bench_files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  template <typename Cell>
  static size_t write_records(const std::string& name, int records, int rows, Cell cell) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    std::string rec;
    size_t total = 0;
    for (int k = 0; k < records; ++k) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d.%02d.%04d\r\n", 1 + k % 28, 1 + k % 12, kYear);
      rec.assign(date, 12);
      for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < kCols; ++i) rec.push_back(cell(i));
        rec += "\r\n";
      }
      f.write(rec.data(), static_cast<std::streamsize>(rec.size()));
      total += rec.size();
    }
    return total;
  }
};

const bench_files& files() {
  static const bench_files f;
  return f;
}

// What the readers fold into, for one year, with a console that goes
// nowhere.
struct ingest_pieces {
  composite_period period{1, kYear, 12, kYear};
  missing_code nodata{122};
  composite_store store;
  std::unique_ptr<source_counts> counts = std::make_unique<source_counts>();
  worker_pool pool;
  console con{::open("/dev/null", O_WRONLY | O_CLOEXEC)};

  ingest_pieces() {
    store.allocate(kYear, kYear);
    store.initialise(nodata, pool);
  }
};

void report(benchmark::State& state, size_t bytes, int records) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records);
}

// Reads a file to its end in 1 MiB pieces and does nothing with the bytes.
void plain_read(const std::string& name, std::vector<char>& buffer) {
  in_file f;
  f.open(name, "bench");
  while (f.read(buffer.data(), buffer.size()) == buffer.size()) {
  }
  benchmark::DoNotOptimize(buffer.data());
}

void BM_RegionalFullWidth(benchmark::State& state) {
  const bench_files& f = files();
  auto s = std::make_unique<ingest_pieces>();
  ctl_entry e;
  e.src_code = 40;
  e.ncol = kCols;
  e.nrow = kRows;
  e.yy_first = 1901;
  e.yy_last = 2020;
  e.fname = f.regional;
  for (auto _ : state) {
    read_grd(e, s->period, s->nodata, s->store, *s->counts, s->con);
    // A fresh store each time, so that counts never reach their limit.
    state.PauseTiming();
    s->store.initialise(s->nodata, s->pool);
    state.ResumeTiming();
  }
  report(state, f.regional_bytes, kRegionalRecords);
}
BENCHMARK(BM_RegionalFullWidth)->Unit(benchmark::kMillisecond);

void BM_RegionalPlainRead(benchmark::State& state) {
  const bench_files& f = files();
  std::vector<char> buffer(size_t{1} << 20);
  for (auto _ : state) plain_read(f.regional, buffer);
  report(state, f.regional_bytes, kRegionalRecords);
}
BENCHMARK(BM_RegionalPlainRead)->Unit(benchmark::kMillisecond);

void BM_Archive(benchmark::State& state) {
  const bench_files& f = files();
  auto s = std::make_unique<ingest_pieces>();
  for (auto _ : state) {
    read_bld(f.archive_dat, f.archive_src, s->period, {s->nodata, false}, s->store, *s->counts, s->con);
    // Empty cells again, so that every iteration fills the grid.
    state.PauseTiming();
    s->store.initialise(s->nodata, s->pool);
    state.ResumeTiming();
  }
  report(state, f.archive_bytes, kArchiveRecords);
}
BENCHMARK(BM_Archive)->Unit(benchmark::kMillisecond);

void BM_ArchivePlainRead(benchmark::State& state) {
  const bench_files& f = files();
  std::vector<char> buffer(size_t{1} << 20);
  for (auto _ : state) {
    plain_read(f.archive_dat, buffer);
    plain_read(f.archive_src, buffer);
  }
  report(state, f.archive_bytes, kArchiveRecords);
}
BENCHMARK(BM_ArchivePlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
