#include "netcdf/write_netcdf.h"

#include <algorithm>

#include "netcdf/netcdf_writer.h"

namespace icecomp {

namespace {

// Months per batch, and the sets the batches go round: the helpers prepare
// the next batches while the caller writes one. Compressed chunks are small
// and their compression is the work, so a batch holds more months; raw
// chunks (level 0) are large and cheap to cut.
constexpr size_t kCompressedBatchMonths = 16;
constexpr size_t kRawBatchMonths = 4;
constexpr size_t kSets = 3;

}  // namespace

void write_netcdf(const std::string& path, const std::string& display_name, const composite_store& store,
                  const netcdf_content& content, worker_pool& pool) {
  netcdf_writer writer(path, display_name, store, content, pool.threads() > 1);
  const size_t months = content.months.size();
  const size_t batch_months = content.deflate_level > 0 ? kCompressedBatchMonths : kRawBatchMonths;
  const size_t batches = (months + batch_months - 1) / batch_months;
  const auto months_in = [&](size_t b) { return std::min(batch_months, months - b * batch_months); };
  writer.begin(batch_months, kSets);
  pool.stream(
      batches, kSets, [&](size_t b) { return static_cast<int64_t>(months_in(b)); },
      [&](size_t b, int64_t t) {
        writer.prepare(b * batch_months + static_cast<size_t>(t), b % kSets, static_cast<size_t>(t));
      },
      [&](size_t b) { writer.hand_over(b * batch_months, months_in(b), b % kSets); },
      writer.threads_of_its_own());
  writer.finish();
}

}  // namespace icecomp
