#include "ingest/read_bld.h"

#include <array>
#include <cstdint>

#include "base/byte_grid_format.h"
#include "base/fixed_format.h"
#include "base/progress.h"
#include "ingest/archive_codes.h"
#include "ingest/cell_word.h"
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
  const std::string dat_file(trim_trailing_blanks(dat_name));
  const std::string src_file(trim_trailing_blanks(src_name));
  in_file dat;
  in_file src;
  dat.open(dat_file, "blended archive", fs);
  src.open(src_file, "blended archive", fs);
  record_reader dat_records(dat, kArchiveRecord);
  record_reader src_records(src, kArchiveRecord);

  const std::array<int16_t, 256> codes = archive_code_table(rules.nodata, rules.take_varsk);
  const fill_words by_value = concentration_words(screening_table(rules.nodata));
  const fill_words by_source = source_words(codes);

  con.put("\r\n");
  archive_result result;
  int64_t record = 0;
  while (const unsigned char* conc = dat_records.next()) {
    ++record;
    const char* date_text = reinterpret_cast<const char*>(conc);
    const record_date date = read_record_date(dat_file, record, date_text);
    const unsigned char* raw = src_records.next();
    if (raw == nullptr) {  // no sources for this record: it is not used
      result.sources_short = true;
      break;
    }
    const int32_t yy = date.year;
    if (yy > kLastArchiveYear || !period.has_year(yy) || !store.has_year(yy)) continue;
    check_record_month(dat_file, record, date_text, date.month);
    show_progress(con, dat_file, date.year, date.month, date.day);

    // Cells filled per code, by the code's byte; added to the counters once.
    std::array<int32_t, 256> filled{};
    cell_stat* slice = store.slice(date.month, yy);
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
        filled[static_cast<uint8_t>(codes[r])] += fill;
      }
    }
    for (int b = 0; b < 256; ++b) {
      if (filled[static_cast<size_t>(b)] != 0) {
        counts.add(static_cast<int8_t>(b), yy, filled[static_cast<size_t>(b)]);
      }
    }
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
