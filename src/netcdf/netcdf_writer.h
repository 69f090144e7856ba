// The NetCDF file written month by month: defined first, then each month's
// chunks cut from the store and encoded on any thread, then stored in
// month order on a thread of the writer's own (HDF5 takes one caller at a
// time, and the pass's own thread has the byte grids to write), then
// finished. It is a month_companion, so the
// months can ride along the byte grids' pass over the store, or go through
// a pass of their own (write_netcdf).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netcdf/deflate_chunk.h"
#include "netcdf/month_chunk.h"
#include "netcdf/source_flags.h"
#include "netcdf/write_netcdf.h"
#include "store/composite_store.h"
#include "threads/month_companion.h"
#include "threads/ordered_worker.h"

namespace icecomp {

class chunk_sink;

class netcdf_writer : public month_companion {
 public:
  // Checks the content against the store, creates and defines the file at
  // `path` (replacing it) and opens it for the month chunks. `store` and
  // `content` must outlive the writer. Failures throw as write_netcdf says.
  // The chunks are stored on a thread of their own, or with `own_thread`
  // false (a run on one thread) on the thread that hands them over.
  netcdf_writer(const std::string& path, const std::string& display_name, const composite_store& store,
                const netcdf_content& content, bool own_thread = true);
  netcdf_writer(const netcdf_writer&) = delete;
  netcdf_writer& operator=(const netcdf_writer&) = delete;
  ~netcdf_writer() override;  // closes the file unchecked when the run ends early

  // Months are positions in content.months.
  void begin(size_t batch_months, size_t sets) override;
  void prepare(size_t month, size_t set, size_t slot) override;
  // Queues the batch for the storing thread and returns; a failure to
  // store an earlier batch is thrown here.
  void hand_over(size_t first, size_t count, size_t set) override;
  // The storing thread.
  int threads_of_its_own() const override { return own_thread_ ? 1 : 0; }

  // After every month was handed over: waits until every batch is stored,
  // closes the chunks' file and adds the source flags of the codes the
  // months hold.
  void finish();

 private:
  // One month ready for the file: each variable's chunk, deflated, or as
  // cut when the file is not compressed; and the source codes it holds.
  struct encoded_month {
    month_chunks cut;
    std::array<encoded_chunk, kCellVariables> deflated;
  };

  // Stores the batch in set `set` through the sink; on the storing thread.
  void store(size_t first, size_t count, size_t set);

  std::string path_;
  std::string display_;
  const composite_store& store_;
  const netcdf_content& content_;
  std::unique_ptr<chunk_sink> sink_;  // none for an empty period
  std::vector<std::vector<encoded_month>> sets_;
  // Per set, the storing job that reads it last: a month is prepared into
  // a set only once that job is done.
  std::unique_ptr<std::atomic<uint64_t>[]> set_stored_by_;
  source_code_set codes_{};
  bool own_thread_ = true;
  // Last, so that it ends (finishing the job in flight) before the sets and
  // the sink go.
  std::unique_ptr<ordered_worker> storing_;
};

}  // namespace icecomp
