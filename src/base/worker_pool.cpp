/*
 * Shares the numbered tasks of one job between the caller and helper threads that are kept from
 * job to job. Posting a job resets its fields and raises the generation, which wakes the helpers;
 * each thread then claims indices from a shared counter. A started job must be waited for or
 * joined before the next is posted.
 */
#include "base/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace icecomp {

int default_thread_count() {
  int cores = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(cores, 1);
}

worker_pool::worker_pool(int threads) : threads_(std::max(threads, 1)) {}

// Settling comes first because a helper that sees stopping_ leaves without taking up a posted job.
worker_pool::~worker_pool() {
  settle();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  job_posted_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

bool worker_pool::begin_job(int64_t count, std::function<void(int64_t)> task) {
  bool helped;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A helper that woke late for the previous job may still be looking at
    // it; the job's fields change only once it has left.
    job_done_.wait(lock, [&] { return busy_ == 0; });
    task_ = std::move(task);
    count_ = count;
    next_ = 0;
    finished_ = 0;
    failed_ = false;
    error_ = nullptr;
    ++generation_;
    // A thread that cannot be started (a process limit) leaves the work to
    // the threads there are; the caller's thread can always do all of it.
    try {
      // The caller counts as one thread: 4 threads mean 3 helpers.
      while (static_cast<int>(helpers_.size()) < threads_ - 1)
        helpers_.emplace_back([this] { helper_loop(); });
    } catch (const std::system_error&) {
    }
    helped = !helpers_.empty();
  }
  job_posted_.notify_all();
  return helped;
}

void worker_pool::work_on_job() {
  int64_t done = 0;
  for (int64_t k = next_.fetch_add(1); k < count_; k = next_.fetch_add(1)) {
    // After a failure the remaining indices are still claimed and counted but not run, so
    // finished_ reaches count_ and waiting ends.
    if (!failed_) {
      try {
        task_(k);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_ = true;
      }
    }
    ++done;
  }
  if (done > 0) finished_ += done;
}

void worker_pool::helper_loop() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    job_posted_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    // Raised under the mutex, so begin_job cannot change the job while this helper reads it
    // unlocked.
    ++busy_;
    lock.unlock();
    work_on_job();
    lock.lock();
    --busy_;
    job_done_.notify_all();
  }
}

void worker_pool::run(int64_t count, std::function<void(int64_t)> task) {
  begin_job(count, std::move(task));
  work_on_job();
  wait();
}

void worker_pool::start(int64_t count, std::function<void(int64_t)> task) {
  // Without helpers the whole job runs here, and its error is kept for wait.
  if (!begin_job(count, std::move(task))) work_on_job();
}

void worker_pool::wait() {
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [&] { return finished_ == count_ && busy_ == 0; });
    // Taking the error out keeps a second wait from throwing it again.
    std::swap(error, error_);
  }
  if (error) std::rethrow_exception(error);
}

void worker_pool::join() {
  work_on_job();
  wait();
}

void worker_pool::settle() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  job_done_.wait(lock, [&] { return finished_ == count_ && busy_ == 0; });
  error_ = nullptr;
}

}  // namespace icecomp
