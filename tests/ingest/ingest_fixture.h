// The pieces the readers fold into, and input files for the ingestion tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/ctl_entry.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/source_counts.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp::testing {

// What read_grd and read_bld are handed in a run: the period, the missing
// code, the store (every cell empty), zeroed counts and a captured console.
struct ingest_pieces {
  composite_period period;
  missing_code nodata;
  bool take_varsk = false;
  std::unique_ptr<composite_store> store;
  std::unique_ptr<source_counts> counts;
  console con{-1};
  // The readers fold months on this pool's threads.
  std::unique_ptr<worker_pool> pool = std::make_unique<worker_pool>(1);

  // The readers on these pieces; grd returns the file's grid count.
  int32_t grd(const ctl_entry& entry);
  void bld(const std::string& dat_name, const std::string& src_name);
};

// The pieces for the whole years yy_start..yy_end.
std::unique_ptr<ingest_pieces> make_state(int32_t yy_start, int32_t yy_end, int16_t nodata = 122);

// A control entry that takes every year.
ctl_entry make_entry(const std::string& fname, int8_t code, int32_t col0, int32_t row0, int32_t ncol,
                     int32_t nrow);

// `n` backspaces.
std::string backspaces(size_t n);

// The console text of one progress line.
std::string progress_text(const std::string& name, const std::string& iso_date);

// One blended archive record (1440 x 181 cells, CR LF after the date and
// after every row) with every cell `fill`.
std::string archive_record(const std::string& date, char fill);
// Sets cell (column i, row j), both 1-based, of an archive record.
void set_archive_cell(std::string& record, int i, int j, int8_t value);

// The cell of column i, row j (1-based) of a month slice.
inline const cell_stat& cell(const ingest_pieces& s, int i, int j, int mm, int32_t yy) {
  return s.store->at(i, j, mm, yy);
}

}  // namespace icecomp::testing
