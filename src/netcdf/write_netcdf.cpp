#include "netcdf/write_netcdf.h"

#include <algorithm>
#include <exception>

#include "base/fatal_error.h"
#include "base/min_obs.h"
#include "netcdf/chunk_sink.h"
#include "netcdf/define_file.h"
#include "netcdf/deflate_chunk.h"
#include "netcdf/month_chunk.h"
#include "netcdf/netcdf_errors.h"
#include "netcdf/source_flags.h"

namespace icecomp {

namespace {

// Months per batch. In either case the helpers prepare the next batch
// while the caller writes the last one, then the caller joins them.
// Compressed chunks are small and their compression is the work, so a
// batch holds more months; raw chunks (level 0) are large and cheap to cut.
constexpr size_t kCompressedBatchMonths = 16;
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

// Writes every month's chunks and returns the source codes they hold.
source_code_set write_month_chunks(const std::string& path, const std::string& display_name,
                                   const composite_store& store, const netcdf_content& c, worker_pool& pool) {
  chunk_sink sink(path, display_name, c.deflate_level);
  const size_t months = c.months.size();
  const bool compressed = c.deflate_level > 0;
  const size_t batch_months = compressed ? kCompressedBatchMonths : kRawBatchMonths;
  const size_t batches = (months + batch_months - 1) / batch_months;
  const auto months_in = [&](size_t b) { return std::min(batch_months, months - b * batch_months); };
  // Every variable of a month is cut in one pass over its slice.
  std::vector<month_chunks> cuts[2] = {std::vector<month_chunks>(batch_months),
                                       std::vector<month_chunks>(batch_months)};
  // Raw batches alternate between the two sets (one cut while the other is
  // written); compressed ones are cut into a scratch set of each thread.
  const auto set_of = [&](size_t b) -> std::vector<month_chunks>& { return cuts[compressed ? 0 : b % 2]; };
  const auto cut = [&](size_t b, int64_t t) {
    const period_month m = c.months[b * batch_months + static_cast<size_t>(t)];
    cut_month(store.slice(m.mm, m.yy), c.min_obs, compressed, set_of(b)[static_cast<size_t>(t)]);
  };
  const auto month_of = [&](size_t b, size_t t) { return static_cast<int64_t>(b * batch_months + t); };
  source_code_set codes{};
  const auto take_codes = [&](size_t b) {
    for (size_t t = 0; t < months_in(b); ++t) {
      const std::array<bool, 256>& seen = set_of(b)[t].codes;
      for (size_t s = 0; s < codes.size(); ++s) codes[s] = codes[s] || seen[s];
    }
  };

  if (!compressed) {
    const auto emit = [&](size_t b) {
      take_codes(b);
      for (size_t t = 0; t < months_in(b); ++t) {
        for (int k = 0; k < kCellVariables; ++k) {
          const std::vector<uint8_t>& raw = set_of(b)[t].raw[static_cast<size_t>(k)];
          sink.write(static_cast<cell_variable>(k), month_of(b, t), raw.data(), raw.size());
        }
      }
    };
    pool.pipeline(
        batches, [&](size_t b) { return static_cast<int64_t>(months_in(b)); }, cut, emit);
    sink.close();
    return codes;
  }

  // Compressed: each task cuts one month into a scratch set of its thread
  // and deflates its chunks (the compression is the work), while the
  // caller hands the batch before to the file; then the caller joins in.
  // Task t of batch b: the batch's month t, its chunks at t * 6 + k.
  std::vector<encoded_chunk> encoded[2] = {std::vector<encoded_chunk>(batch_months * kCellVariables),
                                           std::vector<encoded_chunk>(batch_months * kCellVariables)};
  std::vector<std::array<bool, 256>> seen[2] = {std::vector<std::array<bool, 256>>(batch_months),
                                                std::vector<std::array<bool, 256>>(batch_months)};
  const auto encode = [&](size_t b, int64_t t) {
    thread_local month_chunks scratch;
    const period_month m = c.months[b * batch_months + static_cast<size_t>(t)];
    cut_month(store.slice(m.mm, m.yy), c.min_obs, true, scratch);
    seen[b % 2][static_cast<size_t>(t)] = scratch.codes;
    for (int k = 0; k < kCellVariables; ++k) {
      const std::vector<uint8_t>& raw = scratch.raw[static_cast<size_t>(k)];
      deflate_chunk(raw.data(), raw.size(), c.deflate_level,
                    encoded[b % 2][static_cast<size_t>(t) * kCellVariables + static_cast<size_t>(k)]);
    }
  };
  const auto emit = [&](size_t b) {
    for (size_t t = 0; t < months_in(b); ++t) {
      for (size_t s = 0; s < codes.size(); ++s) codes[s] = codes[s] || seen[b % 2][t][s];
    }
    for (size_t t = 0; t < months_in(b) * kCellVariables; ++t) {
      sink.write(static_cast<cell_variable>(t % kCellVariables), month_of(b, t / kCellVariables),
                 encoded[b % 2][t].bytes.data(), encoded[b % 2][t].size);
    }
  };
  pool.pipeline(
      batches, [&](size_t b) { return static_cast<int64_t>(months_in(b)); }, encode, emit);
  sink.close();
  return codes;
}

}  // namespace

void write_netcdf(const std::string& path, const std::string& display_name, const composite_store& store,
                  const netcdf_content& content, worker_pool& pool) {
  keep_hdf5_out_of_exit();
  check_content(display_name, store, content);
  define_netcdf_file(path, display_name, content);
  if (content.months.empty()) return;
  try {
    // The source codes are known once every month is cut, so their flags
    // are added to the finished file.
    const source_code_set codes = write_month_chunks(path, display_name, store, content, pool);
    add_source_flags(path, display_name, source_flags_for(content.entries, codes));
  } catch (const fatal_error&) {
    throw;
  } catch (const std::exception& e) {
    // An encoder's failure (no memory, zlib) in a task of the pool.
    netcdf_write_failed(display_name, e.what());
  }
}

}  // namespace icecomp
