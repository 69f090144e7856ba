#include "base/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace icecomp {
namespace {

// The default is every core this process may run on.
TEST(WorkerPool, DefaultUsesEveryAllowedCore) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(default_thread_count(), CPU_COUNT(&allowed));
  EXPECT_EQ(worker_pool(0).threads(), 1);
}

// Every task of every job runs exactly once, whatever the threads and the
// count, and the pool can be used for many jobs in a row.
TEST(WorkerPool, RunsEveryTaskOnce) {
  for (int threads : {1, 2, 8}) {
    worker_pool pool(threads);
    for (int64_t count : {0, 1, 7, 1000}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
        pool.run(count, [&](int64_t k) { hits[static_cast<size_t>(k)]++; });
        int wrong = 0;
        for (const auto& h : hits) wrong += h.load() != 1;
        ASSERT_EQ(wrong, 0) << threads << " threads, count " << count << ", round " << round;
      }
    }
  }
}

// A started job runs while the caller does something else; wait ends it.
TEST(WorkerPool, StartedJobOverlapsTheCaller) {
  for (int threads : {1, 4}) {
    worker_pool pool(threads);
    std::atomic<int> done{0};
    pool.start(100, [&](int64_t) { done++; });
    int mine = 0;
    for (int k = 0; k < 100; ++k) mine++;
    pool.wait();
    EXPECT_EQ(done.load(), 100);
    EXPECT_EQ(mine, 100);
    pool.wait();  // nothing in flight: returns at once
  }
}

TEST(WorkerPool, FirstExceptionReachesTheCallerAndSkipsTheRest) {
  for (int threads : {1, 4}) {
    worker_pool pool(threads);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.run(10000,
                          [&](int64_t k) {
                            ran++;
                            if (k == 3) throw std::runtime_error("task 3");
                          }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 10000) << threads << " threads";

    // The error of a started job comes with wait; settle drops it.
    pool.start(5, [](int64_t) { throw std::runtime_error("started"); });
    EXPECT_THROW(pool.wait(), std::runtime_error);
    pool.start(5, [](int64_t) { throw std::runtime_error("dropped"); });
    pool.settle();
    EXPECT_NO_THROW(pool.wait());

    // The pool works normally afterwards.
    std::atomic<int> after{0};
    pool.run(50, [&](int64_t) { after++; });
    EXPECT_EQ(after.load(), 50);
  }
}

TEST(WorkerPool, DestroyedWithAJobInFlight) {
  std::atomic<int> done{0};
  {
    worker_pool pool(3);
    pool.start(200, [&](int64_t) {
      std::this_thread::yield();
      done++;
    });
  }
  EXPECT_EQ(done.load(), 200);
}

}  // namespace
}  // namespace icecomp
