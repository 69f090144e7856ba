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
  // written); compressed ones take the first set every time.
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

  // Compressed: the months of a batch are cut on every thread, then their
  // chunks deflated on every thread (the compression is the work), then
  // handed to the file in order. Task t of the second step: variable t % 6
  // of the batch's month t / 6.
  std::vector<encoded_chunk> encoded(batch_months * kCellVariables);
  for (size_t b = 0; b < batches; ++b) {
    pool.run(static_cast<int64_t>(months_in(b)), [&](int64_t t) { cut(b, t); });
    take_codes(b);
    pool.run(static_cast<int64_t>(months_in(b) * kCellVariables), [&](int64_t t) {
      const size_t month = static_cast<size_t>(t) / kCellVariables;
      const size_t k = static_cast<size_t>(t) % kCellVariables;
      const std::vector<uint8_t>& raw = set_of(b)[month].raw[k];
      deflate_chunk(raw.data(), raw.size(), c.deflate_level, encoded[static_cast<size_t>(t)]);
    });
    for (size_t t = 0; t < months_in(b) * kCellVariables; ++t) {
      sink.write(static_cast<cell_variable>(t % kCellVariables), month_of(b, t / kCellVariables),
                 encoded[t].bytes.data(), encoded[t].size);
    }
  }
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
