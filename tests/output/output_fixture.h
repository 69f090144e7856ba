// The pieces the writers read from, for the writer tests: a period, its
// store (set directly by the tests), a pool and a captured console.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "files/file_system.h"
#include "files/files.h"
#include "output/write_grd.h"
#include "output/write_tsv.h"
#include "store/composite_store.h"
#include "support/test_support.h"
#include "threads/worker_pool.h"

namespace icecomp::testing {

struct output_pieces {
  composite_period period;
  missing_code nodata;
  std::unique_ptr<composite_store> store;
  std::unique_ptr<worker_pool> pool;
  console con{-1};

  void finalise() { store->finalise(nodata, *pool); }
  std::vector<period_month> months() const { return months_of_period(period); }

  // Each writer into a file `name` of its own, opened and closed (checked)
  // around it as the run does.
  void grd(const std::string& name, int kind, file_system& fs = disk()) {
    out_file file;
    file.open(name, "byte-grid composite file", fs);
    write_grd(file, *store, months(), kind, *pool);
    file.close();
  }
  void tsv1(const std::string& name, int kind, file_system& fs = disk()) {
    out_file file;
    file.open(name, "CPT text composite file", fs);
    const std::vector<period_month> list = months();
    write_tsv1(file, cpt_job{*store, list, nodata, kind}, *pool, con);
    file.close();
  }
  void tsv2(const std::string& name, int kind, file_system& fs = disk()) {
    out_file file;
    file.open(name, "CPT text composite file", fs);
    const std::vector<period_month> list = months();
    write_tsv2(file, cpt_job{*store, list, nodata, kind}, *pool, con);
    file.close();
  }
};

// The pieces for the period mm_start/yy_start .. mm_end/yy_end, the store
// allocated for its years with every cell empty for `nodata` (not yet
// finalised), the pool of `threads`.
inline std::unique_ptr<output_pieces> make_state(int32_t mm_start, int32_t yy_start, int32_t mm_end,
                                                 int32_t yy_end, int16_t nodata = 122,
                                                 int threads = default_thread_count()) {
  auto s = std::make_unique<output_pieces>();
  s->period = {mm_start, yy_start, mm_end, yy_end};
  s->nodata = missing_code(nodata);
  s->pool = std::make_unique<worker_pool>(threads);
  s->store = make_store(s->period, s->nodata, threads);
  return s;
}

// Splits text at CR LF. A final piece without CR LF is returned as a line
// too, so that a test comparing lines sees it.
inline std::vector<std::string> split_crlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace icecomp::testing
