// icecomp-example: writes a complete, internally consistent example input
// set for icecomp into a folder: the control list ctl_ct.txt, one regional
// ice-chart grid file per control entry with weekly charts, and the blended
// archive pair mosaic_blended.dat / mosaic_blended.src with one record per
// month up to 1971.
//
//   icecomp-example --out DIR [--seed N] [--years Y1,Y2] [--size F] [--full] [--noisy]
//
//   --out DIR      folder to write into, created if missing (required)
//   --seed N       seed of the ice fields (default 1)
//   --years Y1,Y2  span of years (default 1965,1975), within 1901..2020
//   --size F       size factor (default 1): a chart every 7/F days (at most
//                  daily); above 1 up to 11 further chart series (20 entries
//                  at 2); 2 or 3 archive records a month at 2 and 3
//   --full         the full-scale input: --years 1901,2013 --size 1
//   --noisy        concentrations scattered by +-5 %, 3 % of sea cells land
//
// The same options always give the same bytes. Exit status 0, 2 for a bad
// command line, 1 when a file cannot be written.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "blended_archive.h"
#include "byte_output.h"
#include "chart_series.h"
#include "control_list.h"
#include "geography.h"
#include "options.h"
#include "regional_file.h"

using namespace icecomp_example;

namespace {

void report(const std::string& dir, const std::vector<file_summary>& files) {
  int64_t total = 0;
  for (const file_summary& f : files) {
    std::printf("  %-30s %7lld records %10.1f MB\n", f.name.c_str(), static_cast<long long>(f.records),
                static_cast<double>(f.bytes) / 1e6);
    total += f.bytes;
  }
  std::printf("Wrote %s and %zu data files, %.1f MB, to %s\n", control_list_name, files.size(),
              static_cast<double>(total) / 1e6, dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const parsed_options parsed = parse_options(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "icecomp-example: %s\nTry 'icecomp-example --help'.\n", parsed.error.c_str());
    return 2;
  }
  const generator_options& options = parsed.options;
  if (options.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  try {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec) throw output_error("cannot create folder '" + options.out_dir + "': " + ec.message());

    const geography geo;
    const auto series = series_for_size(options.size);
    write_control_list(options.out_dir, series, options);
    std::vector<file_summary> files;
    for (const chart_series& s : series)
      files.push_back(write_regional_file(options.out_dir, s, geo, options));
    for (const file_summary& f : write_blended_archive(options.out_dir, geo, options)) files.push_back(f);
    report(options.out_dir, files);
  } catch (const output_error& e) {
    std::fprintf(stderr, "icecomp-example: %s\n", e.what());
    return 1;
  }
  return 0;
}
