// A small team of threads for the passes over the whole composite store
// (filling it, folding the inputs into it month by month, finalising it,
// cutting the byte grids out of it). Those passes touch gigabytes with
// little work per byte, so one core cannot keep the memory busy; several
// can. What depends on the order of the records across months (the
// dates, the progress lines, which record an error names) and the files'
// bytes stay on the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace icecomp {

// The threads a pool uses by default: the cores this process may run on,
// at least 1.
int default_thread_count();

class worker_pool {
 public:
  // `threads` counts the caller's thread: a pool of 1 runs every job on the
  // caller's thread and starts no thread. The helper threads are started on
  // the first job, so a pool that never gets one costs nothing.
  explicit worker_pool(int threads = default_thread_count());
  worker_pool(const worker_pool&) = delete;
  worker_pool& operator=(const worker_pool&) = delete;
  ~worker_pool();  // waits for a job in flight, then ends the threads

  int threads() const { return threads_; }

  // Runs task(k) for every k in [0, count) on all threads, the caller's
  // included, and returns when every task has run. Tasks run in any order
  // and at the same time, so each must touch only what is its own. When a
  // task throws, the tasks not yet begun are skipped and the first
  // exception is rethrown here.
  void run(int64_t count, std::function<void(int64_t)> task);

  // Starts the same job on the helper threads only and returns at once, so
  // the caller can go on with other work; `wait` ends it and must come
  // before the next job. With no helper threads the job runs here, now.
  void start(int64_t count, std::function<void(int64_t)> task);
  // Waits for the job in flight (if any); rethrows the first exception of
  // its tasks.
  void wait();
  // Takes the tasks of the job in flight that no helper has begun on the
  // caller's thread as well, then waits like `wait`.
  void join();
  // Waits like `wait` but drops a task's exception: for unwinding, when an
  // error of the caller's own is already on its way.
  void settle() noexcept;

  // Produces items 0..count-1 in order, each prepared by tasks(k) tasks
  // prepare(k, t) and then handed on by emit(k) on the caller's thread;
  // while item k is emitted, item k+1 is prepared on the helpers, and the
  // caller joins them once it has emitted. Item 0 is prepared on all
  // threads. When emit throws, the item being prepared is
  // finished before the exception leaves, so what it writes may live in
  // the caller's frame.
  template <class Tasks, class Prepare, class Emit>
  void pipeline(size_t count, Tasks tasks, Prepare prepare, Emit emit) {
    if (count == 0) return;
    run(tasks(size_t{0}), [&](int64_t t) { prepare(size_t{0}, t); });
    try {
      for (size_t k = 0; k < count; ++k) {
        if (k + 1 < count) start(tasks(k + 1), [&, k](int64_t t) { prepare(k + 1, t); });
        emit(k);
        join();
      }
    } catch (...) {
      settle();
      throw;
    }
  }

  // Like pipeline, without a pause between items: item k is prepared by
  // tasks(k) tasks prepare(k, t) on the helpers, up to `depth` items ahead
  // of the one being emitted, and emitted by emit(k) on the caller's thread
  // as soon as its tasks are done, in order; while it waits the caller
  // takes that item's tasks too. So item k's place in a ring of `depth` sets may be
  // reused for item k + depth once k is emitted. When a task or emit
  // throws, no new task begins, the tasks in flight finish, and the first
  // exception leaves here. `idle_helpers` helpers sit the stream out (at
  // least one helper always takes part), leaving their cores to threads
  // that emit's work starts or feeds (a thread of its own that stores what
  // emit hands it), which would otherwise wait for a core behind the helpers.
  void stream(size_t count, size_t depth, const std::function<int64_t(size_t)>& tasks,
              const std::function<void(size_t, int64_t)>& prepare, const std::function<void(size_t)>& emit,
              int idle_helpers = 0);

 private:
  // Posts the job, to every helper but `idle` of them (at least one takes
  // part); tells whether any helper thread will.
  bool begin_job(int64_t count, std::function<void(int64_t)> task, int idle = 0);
  // Runs task k of the job in flight unless a task failed; notes the first
  // failure.
  void run_one(int64_t k);
  void work_on_job();  // takes tasks until none is left
  // Takes task k of the job in flight on this thread, as work_on_job does.
  void run_taken(int64_t k);
  void helper_loop(size_t index);

  const int threads_;
  std::vector<std::thread> helpers_;

  std::mutex mutex_;
  std::condition_variable job_posted_;
  std::condition_variable job_done_;
  uint64_t generation_ = 0;  // counts the jobs posted
  bool stopping_ = false;
  int busy_ = 0;            // helpers inside work_on_job
  size_t job_helpers_ = 0;  // the helpers that take part in the job in flight

  // The job in flight; replaced only while no helper is busy.
  std::function<void(int64_t)> task_;
  int64_t count_ = 0;
  std::atomic<int64_t> next_{0};
  std::atomic<int64_t> finished_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
};

}  // namespace icecomp
