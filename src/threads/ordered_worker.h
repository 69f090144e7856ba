// One thread of its own that runs jobs one at a time, in the order they
// were posted: for a library that must see its calls in order and from one
// thread at a time (HDF5 storing a file's chunks) while the poster goes on
// with other work. A job's failure is kept and reaches the poster at its
// next post or wait; the jobs posted after it are skipped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace icecomp {

class ordered_worker {
 public:
  ordered_worker();  // starts the thread
  ordered_worker(const ordered_worker&) = delete;
  ordered_worker& operator=(const ordered_worker&) = delete;
  // Finishes the job in flight, skips the rest and ends the thread: for
  // unwinding, when the run ends early.
  ~ordered_worker();

  // Queues `job` and returns its ticket, counting from 1. Rethrows the
  // failure of an earlier job instead, once.
  uint64_t post(std::function<void()> job);
  // Returns once the job of `ticket` has run or been skipped; never throws,
  // so any thread may wait for a job whose inputs it wants to reuse.
  void wait_for(uint64_t ticket);
  // Returns once every posted job has run; rethrows a job's failure.
  void drain();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable posted_cv_;
  std::condition_variable done_cv_;
  std::deque<std::function<void()>> jobs_;
  uint64_t posted_ = 0;
  uint64_t done_ = 0;  // jobs that have run or were skipped
  bool stopping_ = false;
  std::exception_ptr failure_;  // the first, until handed to the poster
  bool failed_ = false;         // the jobs from then on are skipped
  std::thread thread_;          // last: starts once the rest is set up
};

}  // namespace icecomp
