#include "output/write_grd.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "output/month_period.h"
#include "output/output_kind.h"
#include "state/fixed_format.h"

namespace icecomp {

namespace {

constexpr size_t kRecordBytes = size_t{kHeadBytes} + size_t{kRows} * kRowBytes;  // 259572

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

void fill_rows(int kind, const cell_stat* slice, uint8_t* rows) {
  switch (kind) {
    case kind_mea:
      return fill_rows<kind_mea>(slice, rows);
    case kind_num:
      return fill_rows<kind_num>(slice, rows);
    case kind_max:
      return fill_rows<kind_max>(slice, rows);
    case kind_min:
      return fill_rows<kind_min>(slice, rows);
    default:
      return fill_rows<kind_src>(slice, rows);
  }
}

}  // namespace

void write_grd(data_def& s, const std::string& name, int kind) {
  const std::string where = "byte-grid composite file";
  require_output_kind(kind, where, name);
  s.unit_dat.open(name, where);

  // One month record, assembled whole and handed to the file in one write.
  std::vector<uint8_t> record(kRecordBytes);
  std::string date;
  for_each_month(s, [&](int32_t yy, int32_t mm) {
    date = "15.";
    append_zero_padded(date, mm, 2);
    date.push_back('.');
    append_zero_padded(date, yy, 4);
    std::memcpy(record.data(), date.data(), kDateBytes);
    record[kDateBytes] = '\r';
    record[kDateBytes + 1] = '\n';
    fill_rows(kind, s.pt.slice(mm, yy), record.data() + kHeadBytes);
    s.unit_dat.write(record.data(), record.size());
  });
  // The file stays open on unit_dat: the next open of the channel, or the
  // end of the run, closes it.
}

}  // namespace icecomp
