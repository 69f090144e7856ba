#include "output/write_grd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_grid_format.h"
#include "base/fixed_format.h"

namespace icecomp {

namespace {

constexpr size_t kRecordBytes = size_t{kGridRecordBytes};

// The byte a cell contributes to a file of `Kind`.
template <int Kind>
inline uint8_t grid_byte(const cell_stat& c) {
  if constexpr (Kind == kind_mea) return static_cast<uint8_t>(c.mea);  // low 8 bits
  if constexpr (Kind == kind_num) {
    // A count above 255 is written as 255 rather than modulo 256, so a busy
    // cell never reads as "no observation". A negative count can only be an
    // overflowed one, so it takes 255 as well.
    const uint16_t n = static_cast<uint16_t>(c.num);
    return n > 255 ? uint8_t{255} : static_cast<uint8_t>(n);
  }
  if constexpr (Kind == kind_max) return static_cast<uint8_t>(c.max);
  if constexpr (Kind == kind_min) return static_cast<uint8_t>(c.min);
  if constexpr (Kind == kind_src) return static_cast<uint8_t>(c.src);
}

// Fills the 180 rows of a month record (each 1440 bytes and CR LF) from a
// month slice of the store.
template <int Kind>
void fill_rows(const cell_stat* slice, uint8_t* rows) {
  for (int j = 0; j < kRows; ++j) {
    const cell_stat* in = slice + size_t(j) * kCols;
    uint8_t* out = rows + size_t(j) * kRowBytes;
    for (int i = 0; i < kCols; ++i) out[i] = grid_byte<Kind>(in[i]);
    out[kCols] = '\r';
    out[kCols + 1] = '\n';
  }
}

// One month record: the date line, then the rows of the month's slice.
template <int Kind>
void fill_record(int32_t yy, int32_t mm, const cell_stat* slice, uint8_t* record) {
  const std::string date = record_date_text(yy, mm);
  std::memcpy(record, date.data(), kDateBytes);
  record[kDateBytes] = '\r';
  record[kDateBytes + 1] = '\n';
  fill_rows<Kind>(slice, record + kHeadBytes);
}

using record_filler = void (*)(int32_t, int32_t, const cell_stat*, uint8_t*);

record_filler filler_for(int kind) {
  switch (kind) {
    case kind_mea:
      return fill_record<kind_mea>;
    case kind_num:
      return fill_record<kind_num>;
    case kind_max:
      return fill_record<kind_max>;
    case kind_min:
      return fill_record<kind_min>;
    default:
      return fill_record<kind_src>;
  }
}

// Months per batch: a batch is cut out of the store by the pool's threads
// while the previous one is written, and handed to the file in one write.
constexpr size_t kBatchMonths = 16;

}  // namespace

void write_grd(out_file& file, const composite_store& store, const std::vector<period_month>& months,
               int kind, worker_pool& pool) {
  require_output_kind(kind, file.where(), file.name());
  const size_t batches = (months.size() + kBatchMonths - 1) / kBatchMonths;
  if (batches == 0) return;

  const record_filler fill = filler_for(kind);
  std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kBatchMonths * kRecordBytes),
                                     std::vector<uint8_t>(kBatchMonths * kRecordBytes)};
  const auto months_in = [&](size_t batch) {
    return std::min(kBatchMonths, months.size() - batch * kBatchMonths);
  };
  pool.pipeline(
      batches, [&](size_t b) { return static_cast<int64_t>(months_in(b)); },
      [&](size_t b, int64_t k) {
        const period_month m = months[b * kBatchMonths + static_cast<size_t>(k)];
        fill(m.yy, m.mm, store.slice(m.mm, m.yy),
             buffers[b % 2].data() + static_cast<size_t>(k) * kRecordBytes);
      },
      [&](size_t b) { file.write(buffers[b % 2].data(), months_in(b) * kRecordBytes); });
}

}  // namespace icecomp
