#include "netcdf/write_netcdf.h"

#include <algorithm>
#include <exception>

#include "base/fatal_error.h"
#include "netcdf/chunk_sink.h"
#include "netcdf/define_file.h"
#include "netcdf/month_chunk.h"
#include "netcdf/netcdf_errors.h"

namespace icecomp {

namespace {

// Months per batch: the pool's threads encode a batch (every variable of
// every month, one task each) while the chunks of the previous one are
// handed to the file.
constexpr size_t kBatchMonths = 4;
constexpr size_t kBatchChunks = kBatchMonths * kCellVariables;

void check_content(const std::string& display_name, const composite_store& store, const netcdf_content& c) {
  if (c.min_obs < 1) netcdf_write_failed(display_name, "min_obs must be at least 1");
  if (c.deflate_level < 0 || c.deflate_level > 9)
    netcdf_write_failed(display_name, "deflate level outside 0..9");
  for (const period_month m : c.months) {
    if (m.mm < 1 || m.mm > kMonths || !store.has_year(m.yy)) {
      netcdf_write_failed(display_name, "the store does not hold month " + std::to_string(m.mm) + " of " +
                                            std::to_string(m.yy));
    }
  }
}

void write_month_chunks(const std::string& path, const std::string& display_name,
                        const composite_store& store, const netcdf_content& c, worker_pool& pool) {
  chunk_sink sink(path, display_name, c.deflate_level);
  const size_t months = c.months.size();
  const size_t batches = (months + kBatchMonths - 1) / kBatchMonths;
  const auto chunks_in = [&](size_t b) {
    return std::min(kBatchMonths, months - b * kBatchMonths) * kCellVariables;
  };
  std::vector<encoded_chunk> buffers[2] = {std::vector<encoded_chunk>(kBatchChunks),
                                           std::vector<encoded_chunk>(kBatchChunks)};
  pool.pipeline(
      batches, [&](size_t b) { return static_cast<int64_t>(chunks_in(b)); },
      [&](size_t b, int64_t t) {
        const size_t month = b * kBatchMonths + static_cast<size_t>(t) / kCellVariables;
        const auto v = static_cast<cell_variable>(static_cast<size_t>(t) % kCellVariables);
        const period_month m = c.months[month];
        encode_chunk(store.slice(m.mm, m.yy), v, c.min_obs, c.deflate_level,
                     buffers[b % 2][static_cast<size_t>(t)]);
      },
      [&](size_t b) {
        for (size_t t = 0; t < chunks_in(b); ++t) {
          const encoded_chunk& chunk = buffers[b % 2][t];
          sink.write(static_cast<cell_variable>(t % kCellVariables),
                     static_cast<int64_t>(b * kBatchMonths + t / kCellVariables), chunk.bytes.data(),
                     chunk.size);
        }
      });
  sink.close();
}

}  // namespace

void write_netcdf(const std::string& path, const std::string& display_name, const composite_store& store,
                  const netcdf_content& content, worker_pool& pool) {
  keep_hdf5_out_of_exit();
  check_content(display_name, store, content);
  define_netcdf_file(path, display_name, content);
  if (content.months.empty()) return;
  try {
    write_month_chunks(path, display_name, store, content, pool);
  } catch (const fatal_error&) {
    throw;
  } catch (const std::exception& e) {
    // An encoder's failure (no memory, zlib) in a task of the pool.
    netcdf_write_failed(display_name, e.what());
  }
}

}  // namespace icecomp
