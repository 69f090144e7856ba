/*
 * Runs posted jobs on one thread, taking them from a queue guarded by one mutex. Posting wakes the
 * worker through posted_cv_; a finished or skipped job raises done_ and wakes the waiters through
 * done_cv_. As jobs end in posting order, ticket 3 is done once done_ reaches 3.
 */
#include "threads/ordered_worker.h"

#include <utility>

namespace icecomp {

ordered_worker::ordered_worker() : thread_([this] { run(); }) {}

ordered_worker::~ordered_worker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  posted_cv_.notify_all();
  thread_.join();
}

uint64_t ordered_worker::post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The exchange hands the failure over once, but failed_ stays set, so jobs posted later are
  // still skipped.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  jobs_.push_back(std::move(job));
  ++posted_;
  posted_cv_.notify_one();
  return posted_;
}

void ordered_worker::wait_for(uint64_t ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_cv_.wait(lock, [&] { return done_ >= ticket || stopping_; });
}

void ordered_worker::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_cv_.wait(lock, [&] { return done_ == posted_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void ordered_worker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    posted_cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // Tested before the queue is looked at, so that jobs still waiting at shutdown are not run.
    if (stopping_) break;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!failed_) {
      // The job runs unlocked so that other threads can post and wait meanwhile.
      lock.unlock();
      std::exception_ptr error;
      try {
        job();
      } catch (...) {
        error = std::current_exception();
      }
      job = nullptr;  // what it holds goes before the poster hears it is done
      lock.lock();
      if (error) {
        failure_ = error;
        failed_ = true;
      }
    }
    ++done_;
    done_cv_.notify_all();
  }
  // The skipped jobs count as done for anyone waiting on them.
  done_ += jobs_.size();
  jobs_.clear();
  done_cv_.notify_all();
}

}  // namespace icecomp
