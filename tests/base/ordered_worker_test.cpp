#include "threads/ordered_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace icecomp {
namespace {

// Jobs run one at a time, in the order posted, all on one thread that is
// not the poster's; tickets count the jobs from 1.
TEST(OrderedWorker, RunsJobsInOrderOnOneThreadOfItsOwn) {
  ordered_worker worker;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  for (int k = 0; k < 2000; ++k) {
    const uint64_t ticket = worker.post([&, k] {
      if (inside.fetch_add(1) != 0) overlaps++;
      order.push_back(k);
      threads.push_back(std::this_thread::get_id());
      inside--;
    });
    ASSERT_EQ(ticket, static_cast<uint64_t>(k + 1));
  }
  worker.drain();
  ASSERT_EQ(order.size(), 2000u);
  for (int k = 0; k < 2000; ++k) ASSERT_EQ(order[static_cast<size_t>(k)], k);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  for (const std::thread::id& id : threads) ASSERT_EQ(id, threads.front());
}

// wait_for returns once the job of its ticket has run, from any thread, and
// at once for a ticket already done.
TEST(OrderedWorker, WaitForReturnsOnceTheJobHasRun) {
  ordered_worker worker;
  std::vector<std::atomic<bool>> ran(200);
  std::vector<uint64_t> tickets;
  for (size_t k = 0; k < ran.size(); ++k) {
    tickets.push_back(worker.post([&, k] {
      std::this_thread::yield();
      ran[k] = true;
    }));
  }
  std::atomic<int> missing{0};
  std::vector<std::thread> waiters;
  for (size_t k : {size_t{0}, size_t{57}, size_t{199}}) {
    waiters.emplace_back([&, k] {
      worker.wait_for(tickets[k]);
      if (!ran[k]) missing++;
    });
  }
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(missing.load(), 0);
  worker.wait_for(tickets[3]);
  EXPECT_TRUE(ran[3]);
  worker.drain();
}

// A failing job skips the jobs after it; its exception reaches the poster
// once, at the next post or at drain, and the waits still return.
TEST(OrderedWorker, FailureSkipsTheRestAndReachesThePosterOnce) {
  for (const bool at_post : {true, false}) {
    std::atomic<int> after{0};
    std::atomic<bool> release{false};  // holds the worker until all is posted
    ordered_worker worker;
    worker.post([&] {
      while (!release) std::this_thread::yield();
    });
    const uint64_t failing = worker.post([] { throw std::runtime_error("disk full"); });
    uint64_t last = 0;
    for (int k = 0; k < 50; ++k) last = worker.post([&] { after++; });
    release = true;
    worker.wait_for(last);
    EXPECT_EQ(after.load(), 0) << (at_post ? "at post" : "at drain");
    EXPECT_GT(last, failing);
    if (at_post) {
      EXPECT_THROW(
          {
            try {
              worker.post([&] { after++; });
            } catch (const std::runtime_error& e) {
              EXPECT_STREQ(e.what(), "disk full");
              throw;
            }
          },
          std::runtime_error);
      worker.post([&] { after++; });  // handed over: no second throw
      worker.drain();
    } else {
      EXPECT_THROW(worker.drain(), std::runtime_error);
      worker.drain();
    }
    EXPECT_EQ(after.load(), 0) << (at_post ? "at post" : "at drain");
  }
}

// Ending the worker with jobs queued finishes the one in flight and runs
// none once it has returned.
TEST(OrderedWorker, EndsWithJobsQueuedWithoutRunningThemLater) {
  std::atomic<int> ran{0};
  std::atomic<bool> started{false}, release{false};  // outlive the worker
  {
    ordered_worker worker;
    worker.post([&] {
      started = true;
      while (!release) std::this_thread::yield();
      ran++;
    });
    while (!started) std::this_thread::yield();
    for (int k = 0; k < 1000; ++k) worker.post([&] { ran++; });
    release = true;
  }
  const int at_end = ran.load();
  EXPECT_GE(at_end, 1);
  EXPECT_LE(at_end, 1001);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ran.load(), at_end);
}

}  // namespace
}  // namespace icecomp
