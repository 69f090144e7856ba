/*
 * Sets up an empty store with its counts, runs the real readers on them, and builds the archive
 * bytes they read. Both readers fold into the same store and counts, so successive calls on one
 * state add up, and the order of the calls can decide which source fills a cell.
 */
#include "ingest_fixture.h"

#include "base/byte_grid_format.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "support/test_support.h"

namespace icecomp::testing {

int32_t ingest_pieces::grd(const ctl_entry& entry) {
  return read_grd(entry, period, nodata, *store, *counts, con).taken;
}

void ingest_pieces::bld(const std::string& dat_name, const std::string& src_name) {
  read_bld(dat_name, src_name, period, {nodata, take_varsk}, *store, *counts, con);
}

std::unique_ptr<ingest_pieces> make_state(int32_t yy_start, int32_t yy_end, int16_t nodata) {
  auto s = std::make_unique<ingest_pieces>();
  s->period = whole_years(yy_start, yy_end);
  s->nodata = missing_code(nodata);
  // The store is made from the period and the missing code, so both must be set first.
  s->store = make_store(s->period, s->nodata);
  s->counts = make_counts();
  return s;
}

ctl_entry make_entry(const std::string& fname, int8_t code, int32_t col0, int32_t row0, int32_t ncol,
                     int32_t nrow) {
  ctl_entry e;
  e.src_code = code;
  e.col0 = col0;
  e.row0 = row0;
  e.ncol = ncol;
  e.nrow = nrow;
  e.yy_first = 1901;
  e.yy_last = 2020;
  e.fname = fname;
  return e;
}

std::string backspaces(size_t n) { return std::string(n, '\b'); }

std::string progress_text(const std::string& name, const std::string& iso_date) {
  std::string text = name + " " + iso_date;
  return text + backspaces(text.size());
}

std::string archive_record(const std::string& date, char fill) {
  // An empty date becomes ten blanks, which keeps the row offsets unchanged.
  std::string rec = date.substr(0, 10);
  rec.resize(10, ' ');
  rec += "\r\n";
  for (int j = 0; j < 181; ++j) {
    rec.append(kCols, fill);
    rec += "\r\n";
  }
  return rec;
}

void set_archive_cell(std::string& record, int i, int j, int8_t value) {
  // Column 1439, row 2 is at 12 + 1442 + 1438 = 2892.
  record[static_cast<size_t>(kHeadBytes + kRowBytes * (j - 1) + (i - 1))] = static_cast<char>(value);
}

}  // namespace icecomp::testing
