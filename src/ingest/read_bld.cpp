#include "ingest/read_bld.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/progress.h"
#include "ingest/archive_codes.h"
#include "ingest/cell_word.h"
#include "ingest/month_batch.h"
#include "ingest/record_date.h"
#include "ingest/record_reader.h"
#include "ingest/screening.h"

namespace icecomp {

namespace {

// The archive grid has a 181st row, which is read and never used.
constexpr int kArchiveRows = 181;
constexpr size_t kArchiveRecord = kHeadBytes + size_t{kRowBytes} * kArchiveRows;
// Later charts than this year come from the regional files alone.
constexpr int32_t kLastArchiveYear = 1971;

// An empty cell holds mea 0, num 0, min 110 and max 0, so one observation v
// under code k makes it exactly {mea v, num 1, min v, max v, src k}. That
// cell is put together from two words, one per raw byte, that touch
// separate fields: the concentration gives mea, num, min and max, the
// source byte gives src. A byte that is not taken is marked in `taken`.
struct fill_words {
  std::array<uint64_t, 256> word{};
  std::array<uint8_t, 256> taken{};
};

fill_words concentration_words(const screening_lookup& values) {
  fill_words t;
  for (size_t b = 0; b < 256; ++b) {
    const int16_t v = values[b];
    t.taken[b] = v != kNoObservation;
    if (t.taken[b]) {
      const auto v8 = static_cast<int8_t>(v);
      t.word[b] = as_word(cell_stat{v, 1, v8, v8, 0, 0});
    }
  }
  return t;
}

fill_words source_words(const std::array<int16_t, 256>& codes) {
  fill_words t;
  for (size_t b = 0; b < 256; ++b) {
    t.taken[b] = codes[b] != kNotTaken;
    if (t.taken[b]) t.word[b] = as_word(cell_stat{0, 0, 0, 0, static_cast<int8_t>(codes[b]), 0});
  }
  return t;
}

}  // namespace

archive_result read_bld(const std::string& dat_name, const std::string& src_name,
                        const composite_period& period, const archive_rules& rules, composite_store& store,
                        source_counts& counts, console& con, file_system& fs) {
  worker_pool here(1);
  return read_bld(dat_name, src_name, period, rules, store, counts, con, fs, here);
}

archive_result read_bld(const std::string& dat_name, const std::string& src_name,
                        const composite_period& period, const archive_rules& rules, composite_store& store,
                        source_counts& counts, console& con, file_system& fs, worker_pool& pool) {
  const std::string dat_file(trim_trailing_blanks(dat_name));
  const std::string src_file(trim_trailing_blanks(src_name));
  in_file dat;
  in_file src;
  dat.open(dat_file, "blended archive", fs);
  src.open(src_file, "blended archive", fs);
  // On one thread the run reads its files on that thread alone.
  record_reader dat_records(dat, kArchiveRecord, kIngestStretchBytes, pool.threads() > 1);
  record_reader src_records(src, kArchiveRecord, kIngestStretchBytes, pool.threads() > 1);

  const std::array<int16_t, 256> codes = archive_code_table(rules.nodata, rules.take_varsk);
  const fill_words by_value = concentration_words(screening_table(rules.nodata));
  const fill_words by_source = source_words(codes);

  // Fills one record's empty cells from its pair; `filled` counts them per
  // code, by the code's byte.
  const auto fill_record = [&](const unsigned char* conc, const unsigned char* raw, cell_stat* slice,
                               std::array<int32_t, 256>& filled) {
    // Filled cells are counted by raw source byte, in four tallies taken in
    // turn: neighbouring cells mostly share a byte, and one tally would make
    // each cell wait for the previous one's count.
    std::array<std::array<int32_t, 256>, 4> by_raw{};
    for (int j = 0; j < kRows; ++j) {
      const unsigned char* conc_row = conc + kHeadBytes + size_t{kRowBytes} * j;
      const unsigned char* src_row = raw + kHeadBytes + size_t{kRowBytes} * j;
      cell_stat* cells = slice + size_t{kCols} * j;
      for (int i = 0; i < kCols; ++i) {
        const unsigned char b = conc_row[i];
        const unsigned char r = src_row[i];
        // Cells that the regional files, or an earlier record, supplied
        // are never changed.
        const bool fill = (cells[i].num < 1) & by_value.taken[b] & by_source.taken[r];
        // Chosen by mask, free of branches on the data: a cell that is not
        // filled is written back as it was.
        const uint64_t old = as_word(cells[i]);
        const uint64_t mask = 0 - static_cast<uint64_t>(fill);
        const uint64_t w = old ^ (((by_value.word[b] | by_source.word[r]) ^ old) & mask);
        store_word(cells[i], w);
        by_raw[static_cast<size_t>(i & 3)][r] += fill;
      }
    }
    for (size_t r = 0; r < 256; ++r)
      filled[static_cast<uint8_t>(codes[r])] += by_raw[0][r] + by_raw[1][r] + by_raw[2][r] + by_raw[3][r];
  };

  con.put("\r\n");
  archive_result result;
  int64_t record = 0;
  month_batch batch;
  std::vector<const unsigned char*> sources;  // the source record of each taken one
  std::vector<std::array<int32_t, 256>> filled;
  size_t dat_count = 0;
  // The pairs in blocks that lie in one stretch of each file; the dates in
  // file order, the fills by month, then progress and counts in file order.
  while (const unsigned char* conc_block = dat_records.next_block(SIZE_MAX, dat_count)) {
    for (size_t paired = 0; paired < dat_count;) {
      size_t count = 0;
      const unsigned char* src_block = src_records.next_block(dat_count - paired, count);
      batch.clear();
      sources.clear();
      std::exception_ptr bad_date;
      for (size_t k = 0; k < std::max(count, size_t{1}) && !bad_date; ++k) {
        const unsigned char* conc = conc_block + kArchiveRecord * (paired + k);
        ++record;
        const char* date_text = reinterpret_cast<const char*>(conc);
        try {
          const record_date date = read_record_date(dat_file, record, date_text);
          if (src_block == nullptr) break;  // no sources for this record: it is not used
          const int32_t yy = date.year;
          if (yy > kLastArchiveYear || !period.has_year(yy) || !store.has_year(yy)) continue;
          check_record_month(dat_file, record, date_text, date.month);
          batch.add({record, conc, date, store.slice(date.month, yy)});
          sources.push_back(src_block + kArchiveRecord * k);
        } catch (const fatal_error&) {
          bad_date = std::current_exception();
        }
      }
      filled.assign(batch.size(), {});
      batch.fold_by_month(
          pool, [&](size_t k) { fill_record(batch[k].bytes, sources[k], batch[k].slice, filled[k]); });
      for (size_t k = 0; k < batch.size(); ++k) {
        const record_date& date = batch[k].date;
        show_progress(con, dat_file, date.year, date.month, date.day);
        for (size_t b = 0; b < 256; ++b) {
          if (filled[k][b] != 0) counts.add(static_cast<int8_t>(b), date.year, filled[k][b]);
        }
      }
      if (bad_date) std::rethrow_exception(bad_date);
      if (src_block == nullptr) {
        result.sources_short = true;
        break;
      }
      paired += count;
    }
    if (result.sources_short) break;
  }

  result.dat_tail_bytes = dat_records.tail_bytes();
  result.src_tail_bytes = src_records.tail_bytes();
  // Either reader may still be reading ahead when the other one ran out.
  dat_records.stop();
  src_records.stop();
  dat.close();
  src.close();
  con.flush();
  return result;
}

}  // namespace icecomp
