#include "netcdf/write_netcdf.h"

#include <algorithm>
#include <exception>

#include "base/fatal_error.h"
#include "base/min_obs.h"
#include "netcdf/chunk_sink.h"
#include "netcdf/define_file.h"
#include "netcdf/month_chunk.h"
#include "netcdf/netcdf_errors.h"

namespace icecomp {

namespace {

// Months per batch. Compressed chunks are small and their compression is
// the work, so a batch of them is encoded on every thread (the caller's
// too) and then handed to the file. Raw chunks (level 0) are large and
// cheap to cut, so the helpers cut the next batch while the caller writes
// the last one.
constexpr size_t kCompressedBatchMonths = 8;
constexpr size_t kRawBatchMonths = 4;

void check_content(const std::string& display_name, const composite_store& store, const netcdf_content& c) {
  require_min_obs(c.min_obs, "option --min-obs");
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
  const size_t batch_months = c.deflate_level > 0 ? kCompressedBatchMonths : kRawBatchMonths;
  const size_t batches = (months + batch_months - 1) / batch_months;
  const auto chunks_in = [&](size_t b) {
    return std::min(batch_months, months - b * batch_months) * kCellVariables;
  };
  std::vector<encoded_chunk> buffers[2] = {std::vector<encoded_chunk>(batch_months * kCellVariables),
                                           std::vector<encoded_chunk>(batch_months * kCellVariables)};
  // Task t of batch b: variable t % 5 of the batch's month t / 5.
  const auto encode = [&](size_t b, int64_t t) {
    const size_t month = b * batch_months + static_cast<size_t>(t) / kCellVariables;
    const auto v = static_cast<cell_variable>(static_cast<size_t>(t) % kCellVariables);
    const period_month m = c.months[month];
    encode_chunk(store.slice(m.mm, m.yy), v, c.min_obs, c.deflate_level,
                 buffers[b % 2][static_cast<size_t>(t)]);
  };
  const auto emit = [&](size_t b) {
    for (size_t t = 0; t < chunks_in(b); ++t) {
      const encoded_chunk& chunk = buffers[b % 2][t];
      sink.write(static_cast<cell_variable>(t % kCellVariables),
                 static_cast<int64_t>(b * batch_months + t / kCellVariables), chunk.bytes.data(), chunk.size);
    }
  };
  if (c.deflate_level > 0) {
    for (size_t b = 0; b < batches; ++b) {
      pool.run(static_cast<int64_t>(chunks_in(b)), [&](int64_t t) { encode(b, t); });
      emit(b);
    }
  } else {
    pool.pipeline(
        batches, [&](size_t b) { return static_cast<int64_t>(chunks_in(b)); }, encode, emit);
  }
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
