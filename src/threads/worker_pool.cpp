#include "threads/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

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

worker_pool::~worker_pool() {
  settle();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  job_posted_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

bool worker_pool::begin_job(int64_t count, std::function<void(int64_t)> task, int idle) {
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
      while (static_cast<int>(helpers_.size()) < threads_ - 1)
        helpers_.emplace_back([this, index = helpers_.size()] { helper_loop(index); });
    } catch (const std::system_error&) {
    }
    const size_t idle_helpers = static_cast<size_t>(std::max(idle, 0));
    job_helpers_ = helpers_.size() > idle_helpers ? helpers_.size() - idle_helpers
                                                  : std::min<size_t>(helpers_.size(), 1);
    helped = job_helpers_ > 0;
  }
  job_posted_.notify_all();
  return helped;
}

void worker_pool::run_one(int64_t k) {
  if (failed_) return;
  try {
    task_(k);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = std::current_exception();
    failed_ = true;
  }
}

void worker_pool::work_on_job() {
  int64_t done = 0;
  for (int64_t k = next_.fetch_add(1); k < count_; k = next_.fetch_add(1)) {
    run_one(k);
    ++done;
  }
  if (done > 0) finished_ += done;
}

void worker_pool::run_taken(int64_t k) {
  run_one(k);
  ++finished_;
  // The caller is no helper, so wait() is not woken by its tasks; the last
  // one says so itself.
  std::lock_guard<std::mutex> lock(mutex_);
  job_done_.notify_all();
}

void worker_pool::helper_loop(size_t index) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    job_posted_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (index >= job_helpers_) continue;  // sits this job out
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
  if (!begin_job(count, std::move(task))) work_on_job();
}

void worker_pool::wait() {
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [&] { return finished_ == count_ && busy_ == 0; });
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

void worker_pool::stream(size_t count, size_t depth, const std::function<int64_t(size_t)>& tasks,
                         const std::function<void(size_t, int64_t)>& prepare,
                         const std::function<void(size_t)>& emit, int idle_helpers) {
  if (count == 0) return;
  depth = std::max<size_t>(depth, 1);
  // first[k]: the job's index of item k's first task.
  std::vector<int64_t> first(count + 1, 0);
  for (size_t k = 0; k < count; ++k) first[k + 1] = first[k] + std::max<int64_t>(tasks(k), 0);
  std::vector<std::atomic<int64_t>> left(count);
  for (size_t k = 0; k < count; ++k) left[k] = first[k + 1] - first[k];

  std::mutex m;
  std::condition_variable item_done;  // the caller waits for its item
  std::condition_variable room;       // helpers wait for a free set
  size_t emitted = 0;                 // items emitted; guarded by m
  bool stop = false;                  // an error: begin no more tasks

  const auto task = [&](int64_t i) {
    const size_t k = static_cast<size_t>(std::upper_bound(first.begin(), first.end(), i) - first.begin()) - 1;
    {
      std::unique_lock<std::mutex> lock(m);
      room.wait(lock, [&] { return stop || k < emitted + depth; });
      if (stop) return;
    }
    try {
      prepare(k, i - first[k]);
    } catch (...) {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
      room.notify_all();
      item_done.notify_all();
      throw;
    }
    if (--left[k] == 0) {
      std::lock_guard<std::mutex> lock(m);
      item_done.notify_all();
    }
  };

  if (!begin_job(first[count], task, idle_helpers)) {
    // No helper: every item prepared and emitted here, one after another.
    for (size_t k = 0; k < count; ++k) {
      for (int64_t i = first[k]; i < first[k + 1]; ++i) run_taken(next_.fetch_add(1));
      if (failed_) break;
      try {
        emit(k);
      } catch (...) {
        next_ = count_;  // the rest is skipped
        finished_ = count_;
        throw;
      }
      std::lock_guard<std::mutex> lock(m);
      ++emitted;
    }
    next_ = count_;
    finished_ = count_;
    wait();
    return;
  }

  try {
    for (size_t k = 0; k < count; ++k) {
      for (;;) {
        if (left[k] == 0) break;
        // Only a task of the item waited for is taken here: one of a later
        // item could still run when this item is done, and hold up its
        // emit, which the helpers need for their next set.
        int64_t i = next_.load();
        const int64_t limit = first[k + 1];
        if (i < limit && next_.compare_exchange_weak(i, i + 1)) {
          run_taken(i);
          continue;
        }
        std::unique_lock<std::mutex> lock(m);
        item_done.wait(lock, [&] { return stop || left[k] == 0 || (next_.load() < limit); });
        if (stop) break;
      }
      {
        std::lock_guard<std::mutex> lock(m);
        if (stop) break;
      }
      emit(k);
      std::lock_guard<std::mutex> lock(m);
      ++emitted;
      room.notify_all();
    }
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
      room.notify_all();
    }
    failed_ = true;
    settle();
    throw;
  }
  wait();
}

}  // namespace icecomp
