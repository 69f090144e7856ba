// The run state: settings from the command line, the control entries, the
// source code table, the composite store `pt`, the counters `src_counter`,
// the open channels and the threads of the passes over the store. One
// instance per run, handed to every routine by reference; tests build their
// own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/composite_store.h"
#include "base/console.h"
#include "base/ctl_entry.h"
#include "base/files.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "base/worker_pool.h"

namespace icecomp {

// Source code table src(1)..src(11), here src[0]..src[10].
inline constexpr int kMixedSource = 0;  // index of src(1) = 5, the mixed-source code
inline constexpr std::array<int8_t, 11> kSourceCodes = {5, 40, 30, 50, 10, 20, 70, 60, 80, 90, 100};

// Counts of accepted cell observations by source code 0..200 and year
// 1901..2020 (the ranges of source_counts), code fastest.
struct src_counter_table {
  std::array<int32_t, kCounterCodes * kCounterYears> counts{};

  static bool in_range(int code, int32_t year) {
    return code >= 0 && code < kCounterCodes && year >= kCounterFirstYear && year <= kCounterLastYear;
  }
  int32_t& at(int code, int32_t year) { return counts[(year - kCounterFirstYear) * kCounterCodes + code]; }
  int32_t at(int code, int32_t year) const {
    return counts[(year - kCounterFirstYear) * kCounterCodes + code];
  }
  // Adds `n` under (code, year); counts that the table has no place for are
  // dropped.
  void add(int code, int32_t year, int32_t n = 1) {
    if (in_range(code, year)) at(code, year) += n;
  }
  void zero() { counts.fill(0); }
};

struct data_def {
  // Settings (defaults as given by init_params).
  std::string fn_ctl_list;
  std::array<ctl_entry, kMaxEntries> fn_ctl{};
  int32_t fn_ctl_num = 0;
  std::string fn_dat;
  std::string fn_params;
  int32_t key_params = 0;
  int32_t key_tsv = 0;
  int32_t key_varsk = 0;
  int32_t mm_start = 0;
  int32_t yy_start = 0;
  int32_t mm_end = 0;
  int32_t yy_end = 0;
  int16_t nodata = 0;
  std::array<int8_t, 11> src{};
  // The NetCDF export: written when fn_netcdf is not empty.
  std::string fn_netcdf;
  int32_t netcdf_deflate = 1;
  int32_t min_obs = 1;

  composite_period period() const { return {mm_start, yy_start, mm_end, yy_end}; }

  src_counter_table src_counter;
  composite_store pt;

  // Channels. unit_dat: the output files; unit_params: the run log, open
  // from the option scan to the end of the run when key_params is 1.
  // (The control list, the regional files and the archive are read through
  // in_file objects local to their readers.)
  out_file unit_dat;
  out_file unit_params;
  console con;
  // Threads for the passes over the whole store.
  worker_pool workers;

  explicit data_def(int console_fd = 1, int threads = default_thread_count())
      : con(console_fd), workers(threads) {}

  // Appends one run-log line and its CR LF.
  void log_line(std::string_view text) {
    unit_params.append_buffered(text);
    unit_params.append_buffered("\r\n");
  }
};

}  // namespace icecomp
