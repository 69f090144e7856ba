// The NetCDF export against the byte grids of the same run, in one process:
// builds the store once from the input in the working folder (the tool's
// own settings, control list, ingestion, archive and finalisation), then
// writes, in each round, the five byte-grid files and the NetCDF file at
// deflate level 1 and at level 0, timing each, and prints the medians, the
// ratios and the file sizes.
//
//   icecomp-netcdf-bench OUT_DIR ROUNDS [icecomp options...]
//
// Before every timed step the previous outputs are deleted, `sync` runs
// and the machine settles, as bench/run does between its steps.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/composite_store.h"
#include "base/console.h"
#include "base/fatal_error.h"
#include "base/files.h"
#include "base/source_counts.h"
#include "base/worker_pool.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "netcdf/write_netcdf.h"
#include "output/output_kind.h"
#include "output/write_grd.h"
#include "settings/options.h"
#include "settings/read_ctl_list.h"

namespace {

using namespace icecomp;
using clock_type = std::chrono::steady_clock;

// The store of a run, built once.
struct built_run {
  run_settings settings;
  composite_store store;
  source_counts counts;
  worker_pool pool;
};

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The memory the host has taken back so far (free page reporting), or -1
// where the kernel shows no such count.
long long reported_kib() {
  std::FILE* f = std::fopen("/sys/module/page_reporting/parameters/reported_kib", "r");
  if (f == nullptr) return -1;
  long long kib = -1;
  if (std::fscanf(f, "%lld", &kib) != 1) kib = -1;
  std::fclose(f);
  return kib;
}

// Deletes the outputs and lets the machine settle as bench/run does: the
// written pages reach the disk, and the step starts once the count of
// memory handed back to the host has stood still for 3 s (at most 120 s),
// or after 3 s where there is no such count.
void clean(const std::filesystem::path& out) {
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  sync();
  long long last = reported_kib();
  if (last < 0) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return;
  }
  for (int still = 0, waited = 0; still < 6 && waited < 240; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long long now = reported_kib();
    still = now == last ? still + 1 : 0;
    last = now;
  }
}

double time_byte_grids(built_run& s, const std::filesystem::path& out) {
  clean(out);
  const auto t0 = clock_type::now();
  const std::vector<period_month> months = months_of_period(s.settings.period);
  for (const composite_file& f : kCompositeFiles) {
    out_file file;
    file.open((out / ("ct" + std::string(f.grid_suffix))).string(), "byte-grid composite file");
    write_grd(file, s.store, months, f.kind, s.pool);
    file.close();
  }
  return seconds_since(t0);
}

double time_netcdf(built_run& s, const std::filesystem::path& out, int level, uintmax_t& size) {
  clean(out);
  netcdf_content c;
  c.months = months_of_period(s.settings.period);
  c.nodata = s.settings.nodata();
  c.deflate_level = level;
  c.entries = s.settings.entries;
  c.archive_files = {"mosaic_blended.dat", "mosaic_blended.src"};
  c.counts = s.counts;
  c.counts_first_year = s.settings.period.yy_start;
  c.counts_last_year = s.settings.period.yy_end;
  c.command_line = "icecomp-netcdf-bench";
  c.version = "bench";
  const std::string path = (out / "ct.nc").string();
  const auto t0 = clock_type::now();
  c.created = creation_time_utc();
  write_netcdf(path, "ct.nc", s.store, c, s.pool);
  const double t = seconds_since(t0);
  size = std::filesystem::file_size(path);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR ROUNDS [icecomp options...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  const int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<std::string_view> args(argv + 3, argv + argc);
  auto s = std::make_unique<built_run>();
  try {
    s->settings = read_options(args).settings;
    s->settings.entries = read_ctl_list(s->settings.control_list);
    const run_settings& settings = s->settings;
    console quiet(console::kDiscard);
    s->store.allocate(settings.period.yy_start, settings.period.yy_end);
    s->store.initialise(settings.nodata(), s->pool);
    for (const ctl_entry& entry : settings.entries) {
      read_grd(entry, settings.period, settings.nodata(), s->store, s->counts, quiet);
    }
    read_bld("mosaic_blended.dat", "mosaic_blended.src", settings.period,
             {settings.nodata(), settings.take_varsk()}, s->store, s->counts, quiet);
    s->store.finalise(settings.nodata(), s->pool);

    std::vector<double> grd, nc1, nc0;
    uintmax_t size1 = 0, size0 = 0;
    for (int r = 0; r < rounds; ++r) {
      // Alternate the order, so that neither writer always follows the other.
      if (r % 2 == 0) {
        grd.push_back(time_byte_grids(*s, out));
        nc1.push_back(time_netcdf(*s, out, 1, size1));
        nc0.push_back(time_netcdf(*s, out, 0, size0));
      } else {
        nc0.push_back(time_netcdf(*s, out, 0, size0));
        nc1.push_back(time_netcdf(*s, out, 1, size1));
        grd.push_back(time_byte_grids(*s, out));
      }
      std::printf("round %d: byte grids %.2f s, NetCDF deflate 1 %.2f s, deflate 0 %.2f s\n", r + 1,
                  grd.back(), nc1.back(), nc0.back());
      std::fflush(stdout);
    }
    std::filesystem::remove_all(out);
    const double g = median(grd);
    std::printf("%zu months, %d threads\n\n", months_of_period(s->settings.period).size(), s->pool.threads());
    std::printf(
        "| output | s (median) | min..max | ratio to the byte grids | file MB "
        "|\n|---|---:|---:|---:|---:|\n");
    const auto row = [&](const char* name, const std::vector<double>& v, double mb) {
      std::printf("| %s | %.2f | %.2f..%.2f | %.2f | %.1f |\n", name, median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), median(v) / g,
                  mb);
    };
    const double grd_mb =
        5.0 * static_cast<double>(months_of_period(s->settings.period).size()) * 259572 / 1e6;
    row("byte grids (5 files)", grd, grd_mb);
    row("NetCDF, deflate 1", nc1, static_cast<double>(size1) / 1e6);
    row("NetCDF, deflate 0", nc0, static_cast<double>(size0) / 1e6);
    std::printf("\nTargets:\n\n");
    std::printf("- NetCDF at deflate 1 <= 1.0 x the byte grids: %.2f x, %s\n", median(nc1) / g,
                median(nc1) <= g ? "met" : "MISSED");
    std::printf("- NetCDF at deflate 0 <= 0.5 x the byte grids: %.2f x, %s\n", median(nc0) / g,
                median(nc0) <= 0.5 * g ? "met" : "MISSED");
  } catch (const fatal_error& e) {
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  }
  return 0;
}
