#include "ingest/read_grd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/progress.h"
#include "base/source_table.h"
#include "ingest/cell_word.h"
#include "ingest/fold_vector.h"
#include "ingest/month_batch.h"
#include "ingest/record_date.h"
#include "ingest/record_reader.h"
#include "ingest/screening.h"

namespace icecomp {

namespace {

constexpr int kCellLimit = 32767;  // largest count or sum a 16-bit field holds

// File columns [begin, end) (0-based) of one row land in composite columns
// begin + offset .. end - 1 + offset (0-based).
struct column_run {
  int begin = 0;
  int end = 0;
  int offset = 0;
};

// The window in composite geometry: the file rows that land in rows 1..180
// and at most two runs of columns, the second one continuing at column 1
// after column 1440. Columns that would fall outside the grid are dropped.
struct window {
  int first_row = 0;  // file rows [first_row, end_row), 0-based
  int end_row = 0;
  column_run runs[2];
};

window place_window(const ctl_entry& e) {
  window w;
  const int64_t row0 = e.row0;
  w.first_row = static_cast<int>(std::clamp<int64_t>(-row0, 0, std::max(e.nrow, 0)));
  w.end_row = static_cast<int>(std::clamp<int64_t>(kRows - row0, w.first_row, std::max(e.nrow, 0)));
  // More than 1440 columns would lap the grid; a window never covers a
  // cell twice.
  const int64_t ncol = std::clamp(e.ncol, 0, kCols);
  const int64_t col0 = e.col0;
  auto run = [&](int64_t offset) {
    const int64_t begin = std::clamp<int64_t>(-offset, 0, ncol);
    const int64_t end = std::clamp<int64_t>(kCols - offset, begin, ncol);
    return column_run{static_cast<int>(begin), static_cast<int>(end), static_cast<int>(offset)};
  };
  w.runs[0] = run(col0);
  w.runs[1] = run(col0 - kCols);
  // The second run starts where the first one ends.
  w.runs[1].begin = std::max(w.runs[1].begin, w.runs[0].end);
  w.runs[1].end = std::max(w.runs[1].end, w.runs[1].begin);
  return w;
}

// What one raw byte does to a cell: `add` holds the value in the sum's
// field and 1 in the count's (zero for no observation), so that the whole
// word is added at once; `lo` and `hi` leave min and max alone for no
// observation.
struct fold_step {
  uint64_t add = 0;
  int16_t v = kNoObservation;
  int8_t lo = 127;
  int8_t hi = -128;
  uint8_t ok = 0;
};
using fold_steps = std::array<fold_step, 256>;

fold_steps make_fold_steps(const screening_lookup& values) {
  fold_steps steps{};
  for (size_t b = 0; b < 256; ++b) {
    const int16_t v = values[b];
    if (v == kNoObservation) continue;
    fold_step& t = steps[b];
    t.add = as_word(cell_stat{v, 1, 0, 0, 0, 0});
    t.v = v;
    t.lo = t.hi = static_cast<int8_t>(v);
    t.ok = 1;
  }
  return steps;
}

// What a fold needs besides the cells; the texts only name a failure.
struct fold_context {
  const fold_steps& steps;
  int8_t code;
  int8_t mixed;
  const std::string& file;
  int64_t record;
  const char* date_text;
};

[[noreturn]] void cell_overflow(const fold_context& f, int column, int row) {
  fail(record_where(f.file, f.record, f.date_text) + ", cell (column " + std::to_string(column) + ", row " +
           std::to_string(row) + ")",
       "Count or sum of a cell exceeds 32767 within one month");
}

// A cell whose count and sum are at most these takes any value without
// passing 32767; only cells beyond them need the exact test. Below them the
// word addition never carries from one field into the next.
constexpr int kSafeCount = kCellLimit - 1;
constexpr int kSafeSum = kCellLimit - 101;

// Folds the bytes of one run into the composite row `cells` (row `row`,
// 1-based); returns the number of cells accepted. Written without branches
// on the data, which is as good as random to a branch predictor: a missing
// byte leaves its cell as it was.
int32_t fold_run(const fold_context& f, const unsigned char* bytes, const column_run& r, cell_stat* cells,
                 int row) {
  int32_t accepted = 0;
  const int code = f.code;
  const int mixed = f.mixed;
  // The word without min, max and src, which are put back in computed.
  constexpr uint64_t kKeep = ~(byte_at(-1, kMinShift) | byte_at(-1, kMaxShift) | byte_at(-1, kSrcShift));
  for (int j = r.begin; j < r.end; ++j) {
    const fold_step& t = f.steps[bytes[j]];
    cell_stat& cell = cells[j + r.offset];
    const uint64_t w = as_word(cell);
    const int num = word_num(w);
    const int mea = word_mea(w);
    if (num > kSafeCount || mea > kSafeSum) [[unlikely]] {
      if (t.ok && (num >= kCellLimit || mea > kCellLimit - t.v)) cell_overflow(f, j + r.offset + 1, row);
    }
    // Selections by mask rather than by condition, so that the compiler
    // keeps them free of branches. The first value sets the source; a value
    // under another code makes it the mixed code.
    const int old_src = word_byte(w, kSrcShift);
    const int take = -static_cast<int>(t.ok);  // all ones or zero
    const int keep_code = -static_cast<int>((num == 0) | (old_src == code));
    const int new_src = mixed ^ ((mixed ^ code) & keep_code);
    const int src = old_src ^ ((new_src ^ old_src) & take);
    const int lo = std::min(word_byte(w, kMinShift), int{t.lo});
    const int hi = std::max(word_byte(w, kMaxShift), int{t.hi});
    store_word(cell, ((w + t.add) & kKeep) | byte_at(lo, kMinShift) | byte_at(hi, kMaxShift) |
                         byte_at(src, kSrcShift));
    accepted += t.ok;
  }
  return accepted;
}

}  // namespace

std::string grid_count_line(const std::string& fname, int32_t count) {
  std::string line = "  Grids from ";
  append_text_right(line, trim_trailing_blanks(fname), 24);
  line += " :";
  append_int(line, count, 6);
  return line;
}

grid_file_result read_grd(const ctl_entry& entry, const composite_period& period, missing_code nodata,
                          composite_store& store, source_counts& counts, console& con, file_system& fs) {
  worker_pool here(1);
  return read_grd(entry, period, nodata, store, counts, con, fs, here);
}

grid_file_result read_grd(const ctl_entry& entry, const composite_period& period, missing_code nodata,
                          composite_store& store, source_counts& counts, console& con, file_system& fs,
                          worker_pool& pool) {
  const std::string name(trim_trailing_blanks(entry.fname));
  in_file file;
  file.open(name, "regional grid file", fs);

  const int64_t row_bytes = window_row_bytes(entry.ncol);
  const int64_t grid_bytes = row_bytes > 0 && entry.nrow > 0 ? row_bytes * entry.nrow : 0;
  const auto record_bytes = static_cast<size_t>(kHeadBytes + grid_bytes);
  record_reader reader(file, record_bytes, kIngestStretchBytes, pool.threads() > 1);

  const window w = place_window(entry);
  const screening_lookup values = screening_table(nodata);
  const fold_steps steps = make_fold_steps(values);
  const int8_t code = entry.src_code;
  const vector_fold fast = make_vector_fold(values, code, kMixedSourceCode);

  // Only the window can change: every cell outside it stays missing.
  const auto fold_record = [&](const taken_record& t) {
    const char* date_text = reinterpret_cast<const char*>(t.bytes);
    const fold_context f{steps, code, kMixedSourceCode, name, t.record, date_text};
    int32_t accepted = 0;
    for (int i = w.first_row; i < w.end_row; ++i) {
      const int row = static_cast<int>(entry.row0) + i + 1;
      const unsigned char* bytes = t.bytes + kHeadBytes + row_bytes * i;
      cell_stat* cells = t.slice + int64_t{row - 1} * kCols;
      for (column_run r : w.runs) {
        if (r.begin >= r.end) continue;
        // Most of a run goes through the vector fold, the rest through the
        // exact one.
        r.begin += fold_vector(fast, bytes + r.begin, cells + r.begin + r.offset, r.end - r.begin, accepted);
        if (r.begin < r.end) accepted += fold_run(f, bytes, r, cells, row);
      }
    }
    return accepted;
  };

  con.put("\r\n");
  int32_t taken = 0;
  int64_t record = 0;
  month_batch batch;
  std::vector<int32_t> accepted;
  size_t count = 0;
  while (const unsigned char* block = reader.next_block(SIZE_MAX, count)) {
    // The dates in file order; the first bad one ends the run once the
    // records before it are folded and shown.
    batch.clear();
    std::exception_ptr bad_date;
    for (size_t k = 0; k < count; ++k) {
      const unsigned char* rec = block + record_bytes * k;
      ++record;
      const char* date_text = reinterpret_cast<const char*>(rec);
      try {
        const record_date date = read_record_date(name, record, date_text);
        const int32_t yy = date.year;
        if (!period.has_year(yy) || yy < entry.yy_first || yy > entry.yy_last || !store.has_year(yy)) {
          continue;
        }
        check_record_month(name, record, date_text, date.month);
        batch.add({record, rec, date, store.slice(date.month, yy)});
      } catch (const fatal_error&) {
        bad_date = std::current_exception();
        break;
      }
    }
    accepted.assign(batch.size(), 0);
    batch.fold_by_month(pool, [&](size_t k) { accepted[k] = fold_record(batch[k]); });
    // In file order, as if each record were folded as it is shown: a fold
    // that failed ends the run right after its progress line.
    for (size_t k = 0; k < batch.size(); ++k) {
      const record_date& date = batch[k].date;
      show_progress(con, name, date.year, date.month, date.day);
      if (const std::exception_ptr failed = batch.failure(k)) std::rethrow_exception(failed);
      ++taken;
      counts.add(code, date.year, accepted[k]);
    }
    if (bad_date) std::rethrow_exception(bad_date);
  }

  const grid_file_result result{taken, reader.tail_bytes()};
  reader.stop();
  file.close();
  con.flush();
  return result;
}

}  // namespace icecomp
