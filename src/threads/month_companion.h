// Work that rides along a writer's pass over the store's months, so that
// a second output is made while the first one's bytes go to the disk: each
// month is prepared by one task of the worker pool beside the writer's own
// tasks, and handed over on the writer's thread, batch by batch in month
// order, once the writer has written that batch.
#pragma once

#include <cstddef>

namespace icecomp {

class month_companion {
 public:
  virtual ~month_companion() = default;

  // Called once before the pass: a batch holds at most `batch_months`
  // months, and batches go round `sets` sets (batch b in set b % sets), so
  // that some sets are prepared while another is handed over.
  virtual void begin(size_t batch_months, size_t sets) = 0;
  // Prepares month `month` (its position in the pass's months) into place
  // `slot` of set `set`. Runs on any thread, while other months of the same
  // batch are prepared and the batch before is handed over.
  virtual void prepare(size_t month, size_t set, size_t slot) = 0;
  // Hands over the batch held in set `set`: months [first, first + count),
  // in places 0 .. count - 1. Runs on the writer's thread, batches in order.
  virtual void hand_over(size_t first, size_t count, size_t set) = 0;
  // Threads the companion runs beside the pass (to take what it is handed
  // over): the pass leaves as many of the pool's helpers out, so that they
  // find a core.
  virtual int threads_of_its_own() const { return 0; }
};

}  // namespace icecomp
