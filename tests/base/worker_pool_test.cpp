#include "threads/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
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
    // Enough tasks that the other threads cannot run them all while the
    // thread of task 3 is held up between its throw and the pool's noting
    // it (a loaded machine, a sanitizer build).
    constexpr int kTasks = 1000000;
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.run(kTasks,
                          [&](int64_t k) {
                            ran++;
                            if (k == 3) throw std::runtime_error("task 3");
                          }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), kTasks) << threads << " threads";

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

// A stream emits its items in order, each once all its tasks have run, and
// never begins a task more than `depth` items ahead of the one being
// emitted, whatever the threads, depths and task counts (none included).
TEST(WorkerPool, StreamEmitsInOrderWithinItsDepth) {
  for (int threads : {1, 2, 8}) {
    worker_pool pool(threads);
    for (size_t depth : {1, 2, 3}) {
      for (size_t count : {0, 1, 5, 60}) {
        const auto tasks_of = [](size_t k) { return static_cast<int64_t>((k * 7) % 5); };
        std::vector<std::atomic<int>> runs(count * 5);
        std::vector<size_t> emitted_items;
        std::atomic<size_t> emitted{0};
        std::atomic<int> early{0}, incomplete{0};
        pool.stream(
            count, depth, tasks_of,
            [&](size_t k, int64_t t) {
              if (k >= emitted.load() + depth) early++;
              if (t % 2 == 1) std::this_thread::yield();
              runs[k * 5 + static_cast<size_t>(t)]++;
            },
            [&](size_t k) {
              for (int64_t t = 0; t < tasks_of(k); ++t)
                incomplete += runs[k * 5 + static_cast<size_t>(t)] != 1;
              emitted_items.push_back(k);
              emitted = k + 1;
            });
        const std::string where = std::to_string(threads) + " threads, depth " + std::to_string(depth) +
                                  ", " + std::to_string(count) + " items";
        std::vector<size_t> in_order(count);
        for (size_t k = 0; k < count; ++k) in_order[k] = k;
        EXPECT_EQ(emitted_items, in_order) << where;
        EXPECT_EQ(early.load(), 0) << where;
        EXPECT_EQ(incomplete.load(), 0) << where;
        int wrong = 0;
        for (size_t k = 0; k < count; ++k) {
          for (int64_t t = 0; t < 5; ++t)
            wrong += runs[k * 5 + static_cast<size_t>(t)] != (t < tasks_of(k) ? 1 : 0);
        }
        EXPECT_EQ(wrong, 0) << where;
      }
    }
  }
}

// A failing task or emit stops the stream: its exception reaches the
// caller, no item after a failed one is emitted, no task is still running
// when the call returns, and the pool works normally afterwards.
TEST(WorkerPool, StreamStopsAtTheFirstFailure) {
  for (int threads : {1, 2, 8}) {
    worker_pool pool(threads);
    std::atomic<int> running{0};
    std::vector<size_t> emitted;
    const auto task = [&](size_t k, int64_t) {
      running++;
      std::this_thread::yield();
      running--;
      if (k == 7) throw std::runtime_error("task of item 7");
    };
    EXPECT_THROW(
        pool.stream(
            100, 3, [](size_t) { return int64_t{4}; }, task, [&](size_t k) { emitted.push_back(k); }),
        std::runtime_error);
    EXPECT_EQ(running.load(), 0) << threads << " threads";
    EXPECT_LE(emitted.size(), 7u) << threads << " threads";

    emitted.clear();
    EXPECT_THROW(pool.stream(
                     100, 3, [](size_t) { return int64_t{4}; },
                     [&](size_t, int64_t) {
                       running++;
                       std::this_thread::yield();
                       running--;
                     },
                     [&](size_t k) {
                       if (k == 5) throw std::runtime_error("emit of item 5");
                       emitted.push_back(k);
                     }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0) << threads << " threads";
    EXPECT_EQ(emitted.size(), 5u) << threads << " threads";

    std::atomic<int> after{0};
    pool.run(50, [&](int64_t) { after++; });
    EXPECT_EQ(after.load(), 50);
  }
}

// A stream leaves `idle` helpers out (at least one takes part), and the
// next job has every helper again.
TEST(WorkerPool, StreamLeavesIdleHelpersOut) {
  for (int threads : {2, 4, 8}) {
    for (int idle : {1, 3, 20}) {
      worker_pool pool(threads);
      const std::thread::id caller = std::this_thread::get_id();
      std::mutex m;
      std::set<std::thread::id> seen;
      const auto note = [&] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> lock(m);
        if (std::this_thread::get_id() != caller) seen.insert(std::this_thread::get_id());
      };
      pool.stream(
          40, 3, [](size_t) { return int64_t{6}; }, [&](size_t, int64_t) { note(); }, [](size_t) {}, idle);
      const size_t taking_part = static_cast<size_t>(std::max(threads - 1 - idle, 1));
      EXPECT_LE(seen.size(), taking_part) << threads << " threads, " << idle << " idle";
      seen.clear();
      // Each task waits (up to a while) until more helpers than the stream
      // had have taken one, so that a loaded machine, where the caller
      // could run every task before a helper wakes, tells the same.
      std::condition_variable more_seen;
      const bool all_back = threads - 1 > 2;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      pool.run(200, [&](int64_t) {
        std::unique_lock<std::mutex> lock(m);
        if (std::this_thread::get_id() != caller) seen.insert(std::this_thread::get_id());
        more_seen.notify_all();
        if (all_back) more_seen.wait_until(lock, deadline, [&] { return seen.size() > taking_part; });
      });
      if (all_back) {
        EXPECT_GT(seen.size(), taking_part) << threads << " threads, " << idle << " idle";
      }
    }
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
