/*
 * Takes a period's months through a ring of buffer sets into one NetCDF file. The constructor
 * checks the content and defines the file, then begin sizes the sets. prepare fills one slot of a
 * set, and hand_over collects the batch's source codes and passes the set to store, directly or as
 * a job of the storing thread. The job number kept per set stops prepare from overwriting buffers
 * that are still being read. finish comes last, since the source flags need the codes of every
 * month.
 */
#include "netcdf/netcdf_writer.h"

#include <exception>
#include <new>

#include "base/fatal_error.h"
#include "base/min_obs.h"
#include "netcdf/chunk_sink.h"
#include "netcdf/define_file.h"
#include "netcdf/netcdf_errors.h"

namespace icecomp {

namespace {

// Runs before the file is defined, so content refused here leaves whatever is at the path
// untouched.
void check_content(const std::string& display_name, const composite_store& store, const netcdf_content& c) {
  assert_checked_min_obs(c.min_obs, "NetCDF writer");
  if (c.deflate_level < 0 || c.deflate_level > 9)
    netcdf_write_failed(display_name, "deflate level outside 0..9");
  for (const period_month m : c.months) {
    if (m.mm < 1 || m.mm > kMonths || !store.has_year(m.yy)) {
      netcdf_write_failed(display_name, "the store does not hold month " + std::to_string(m.mm) + " of " +
                                            std::to_string(m.yy));
    }
  }
}

}  // namespace

netcdf_writer::netcdf_writer(const std::string& path, const std::string& display_name,
                             const composite_store& store, const netcdf_content& content, bool own_thread)
    : path_(path), display_(display_name), store_(store), content_(content), own_thread_(own_thread) {
  // Must precede the first HDF5 use in the process, which define_netcdf_file may be.
  keep_hdf5_out_of_exit();
  check_content(display_name, store, content);
  define_netcdf_file(path, display_name, content);
  if (!content.months.empty())
    sink_ = std::make_unique<chunk_sink>(path, display_name, content.deflate_level);
}

// Defined here, where chunk_sink is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
netcdf_writer::~netcdf_writer() = default;

void netcdf_writer::begin(size_t batch_months, size_t sets) {
  sets_.assign(sets, std::vector<encoded_month>(batch_months));
  set_stored_by_ = std::make_unique<std::atomic<uint64_t>[]>(sets);
  if (sink_ && !storing_ && own_thread_) storing_ = std::make_unique<ordered_worker>();
}

void netcdf_writer::prepare(size_t month, size_t set, size_t slot) {
  const period_month m = content_.months[month];
  // The set may still be queued from its previous round: with 3 sets, batch 3 reuses the buffers
  // of batch 0. Waiting for that job keeps store from reading half-overwritten chunks.
  if (storing_) storing_->wait_for(set_stored_by_[set].load());
  encoded_month& out = sets_[set][slot];
  const bool compressed = content_.deflate_level > 0;
  // bad_alloc derives from std::exception, so its handler has to come first to keep it from being
  // reported as a write failure.
  try {
    if (!compressed) {
      cut_month(store_.slice(m.mm, m.yy), content_.min_obs, false, out.cut);
      return;
    }
    // Compressed chunks are cut into a scratch set of the thread and only
    // their deflated bytes wait for the file.
    thread_local month_chunks scratch;
    cut_month(store_.slice(m.mm, m.yy), content_.min_obs, true, scratch);
    // hand_over reads the codes from the slot, not from the scratch set, which this thread's next
    // month overwrites.
    out.cut.codes = scratch.codes;
    for (int k = 0; k < kCellVariables; ++k) {
      const std::vector<uint8_t>& raw = scratch.raw[static_cast<size_t>(k)];
      deflate_chunk(raw.data(), raw.size(), content_.deflate_level, out.deflated[static_cast<size_t>(k)]);
    }
  } catch (const std::bad_alloc&) {
    throw;  // an allocation failure, as anywhere else in the run
  } catch (const std::exception& e) {
    netcdf_write_failed(display_, e.what());  // the encoder failed
  }
}

void netcdf_writer::hand_over(size_t first, size_t count, size_t set) {
  for (size_t t = 0; t < count; ++t) {
    const encoded_month& month = sets_[set][t];
    // Merged on the calling thread before the batch is posted, so codes_ needs no lock. A code
    // counts once any month holds it.
    for (size_t s = 0; s < codes_.size(); ++s) codes_[s] = codes_[s] || month.cut.codes[s];
  }
  if (!sink_) return;  // an empty period has no months to store
  if (!storing_) {
    store(first, count, set);
    return;
  }
  // The job captures its arguments by value because it can run after this call has returned. Its
  // number is what prepare waits for before the set is filled again.
  set_stored_by_[set] = storing_->post([this, first, count, set] { store(first, count, set); });
}

// Slot t of the set is month first + t of the period: with first = 16, slot 3 goes to position 19
// on the time axis.
void netcdf_writer::store(size_t first, size_t count, size_t set) {
  chunk_sink::quiet_library_reports();
  const bool compressed = content_.deflate_level > 0;
  for (size_t t = 0; t < count; ++t) {
    const encoded_month& month = sets_[set][t];
    for (int k = 0; k < kCellVariables; ++k) {
      const auto v = static_cast<cell_variable>(k);
      const auto at = static_cast<int64_t>(first + t);
      if (compressed) {
        const encoded_chunk& chunk = month.deflated[static_cast<size_t>(k)];
        sink_->write(v, at, chunk.bytes.data(), chunk.size);
      } else {
        const std::vector<uint8_t>& raw = month.cut.raw[static_cast<size_t>(k)];
        sink_->write(v, at, raw.data(), raw.size());
      }
    }
  }
}

void netcdf_writer::finish() {
  if (!sink_) return;  // an empty period: the file as defined
  if (storing_) {
    // Every queued batch must reach the sink before it closes, and the sink must be closed before
    // add_source_flags opens the same path.
    storing_->drain();
    storing_.reset();
  }
  sink_->close();
  sink_.reset();
  // The source codes are known once every month is cut, so their flags are
  // added to the finished file.
  add_source_flags(path_, display_, source_flags_for(content_.entries, codes_));
}

}  // namespace icecomp
