#include "output/write_grd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_grid_format.h"
#include "base/fixed_format.h"
#include "output/grid_cut.h"

namespace icecomp {

namespace {

constexpr size_t kRecordBytes = size_t{kGridRecordBytes};
constexpr size_t kKinds = 5;

// Months per batch: a batch is cut out of the store by the pool's threads
// (every thread, the writer's too while it waits for the next one to be
// ready) while earlier ones are written, and handed to each file in one
// write. The batches go round kSets buffers, so the cutting runs up to two
// batches ahead of the writing.
constexpr size_t kBatchMonths = 8;
constexpr size_t kSets = 3;
// Each month is cut in bands of rows, so that a batch has work for many
// threads.
constexpr int kBands = 4;
constexpr int kBandRows = kRows / kBands;
static_assert(kRows % kBands == 0);

// A batch's records: kind by kind, month by month within a kind, so that
// each file's part is one piece.
struct batch_buffer {
  std::vector<uint8_t> bytes;
  uint8_t* record(int kind, size_t month) {
    return bytes.data() + (static_cast<size_t>(kind) * kBatchMonths + month) * kRecordBytes;
  }
};

// The date line of a month record, for every kind.
void put_dates(int32_t yy, int32_t mm, batch_buffer& buffer, size_t month) {
  const std::string date = record_date_text(yy, mm);
  for (int kind = 0; kind < static_cast<int>(kKinds); ++kind) {
    uint8_t* record = buffer.record(kind, month);
    std::memcpy(record, date.data(), kDateBytes);
    record[kDateBytes] = '\r';
    record[kDateBytes + 1] = '\n';
  }
}

// Rows [first, first + kBandRows) of a month, each 1440 bytes and CR LF, for
// every kind.
void cut_band(const cell_stat* slice, int first, batch_buffer& buffer, size_t month) {
  for (int j = first; j < first + kBandRows; ++j) {
    kind_rows rows;
    for (size_t kind = 0; kind < kKinds; ++kind) {
      rows[kind] = buffer.record(static_cast<int>(kind), month) + kHeadBytes + size_t(j) * kRowBytes;
      rows[kind][kCols] = '\r';
      rows[kind][kCols + 1] = '\n';
    }
    cut_grid_bytes(slice + size_t(j) * kCols, kCols, rows);
  }
}

}  // namespace

void write_grids(const grid_files& files, const composite_store& store,
                 const std::vector<period_month>& months, worker_pool& pool, month_companion* companion) {
  const size_t batches = (months.size() + kBatchMonths - 1) / kBatchMonths;
  if (batches == 0) return;
  std::vector<batch_buffer> buffers(kSets);
  for (batch_buffer& b : buffers) b.bytes.resize(kKinds * kBatchMonths * kRecordBytes);
  const auto months_in = [&](size_t batch) {
    return std::min(kBatchMonths, months.size() - batch * kBatchMonths);
  };
  // The companion's tasks come first in a batch: one month each, they are
  // the longer ones.
  if (companion != nullptr) companion->begin(kBatchMonths, kSets);
  const auto companion_tasks = [&](size_t b) {
    return companion != nullptr ? static_cast<int64_t>(months_in(b)) : int64_t{0};
  };
  pool.stream(
      batches, kSets,
      [&](size_t b) { return companion_tasks(b) + static_cast<int64_t>(months_in(b) * kBands); },
      [&](size_t b, int64_t task) {
        if (task < companion_tasks(b)) {
          companion->prepare(b * kBatchMonths + static_cast<size_t>(task), b % kSets,
                             static_cast<size_t>(task));
          return;
        }
        task -= companion_tasks(b);
        const size_t k = static_cast<size_t>(task) / kBands;
        const int band = static_cast<int>(task % kBands);
        const period_month m = months[b * kBatchMonths + k];
        if (band == 0) put_dates(m.yy, m.mm, buffers[b % kSets], k);
        cut_band(store.slice(m.mm, m.yy), band * kBandRows, buffers[b % kSets], k);
      },
      [&](size_t b) {
        for (size_t kind = 0; kind < kKinds; ++kind) {
          if (files[kind] != nullptr)
            files[kind]->write(buffers[b % kSets].record(static_cast<int>(kind), 0),
                               months_in(b) * kRecordBytes);
        }
        if (companion != nullptr) companion->hand_over(b * kBatchMonths, months_in(b), b % kSets);
      },
      companion != nullptr ? companion->threads_of_its_own() : 0);
}

void write_grd(out_file& file, const composite_store& store, const std::vector<period_month>& months,
               int kind, worker_pool& pool) {
  require_output_kind(kind, file.where(), file.name());
  grid_files files{};
  files[static_cast<size_t>(kind)] = &file;
  write_grids(files, store, months, pool);
}

}  // namespace icecomp
