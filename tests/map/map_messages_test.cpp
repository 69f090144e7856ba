// icecomp-map's own messages: its interrupt message begins with its own
// name, and an allocation failure ends it with status 1, the message, and no
// picture or temporary left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::background_run;
using icecomp::testing::run_result;
using icecomp::testing::scratch_dir;

// The threads of process `pid`.
int thread_count(int pid) {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST(MapMessages, AnInterruptSaysTheMapsOwnName) {
  scratch_dir dir;
  // A series file that is a FIFO no one writes: the map waits on it.
  ASSERT_EQ(::mkfifo(dir.file("series.csv").c_str(), 0600), 0);
  background_run map(ICECOMP_MAP_EXE, {"--series", "series.csv"}, dir.path().string());
  // Its second thread is the one that takes the interrupts.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (thread_count(map.pid()) < 2 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(thread_count(map.pid()), 2);
  ::kill(map.pid(), SIGTERM);
  const run_result r = map.finish(std::chrono::seconds(30));
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err, "icecomp-map: interrupted by SIGTERM; no output file was changed\n");
  EXPECT_FALSE(testing::file_exists(dir.file("series.png")));
}

// A thread's stack is as large as the stack limit: at 1 GB none fits under
// a 600 MB address-space limit, not even the one that takes the interrupts
// at the start. The map ends there with status 1 and draws nothing.
TEST(MapMessages, AMapWhoseFirstThreadCannotStartEndsWithStatusOne) {
  if (testing::built_with_address_sanitizer() || testing::built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  scratch_dir dir;
  testing::write_file(dir.file("s.csv"), "year,month,extent_km2,area_km2\n1971,1,1,1\n");
  const run_result r = testing::run_program(ICECOMP_MAP_EXE, {"--series", "s.csv"}, dir.path().string(), [] {
    const struct rlimit stack = {1024u << 20, 1024u << 20};
    setrlimit(RLIMIT_STACK, &stack);
    const struct rlimit space = {600u << 20, 600u << 20};
    setrlimit(RLIMIT_AS, &space);
  });
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string first = "Cannot start a thread: ";
  EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
  EXPECT_NE(r.err.find("\nThread start would exceed memory or process limit\n"), std::string::npos) << r.err;
  EXPECT_FALSE(testing::file_exists(dir.file("s.png")));
}

}  // namespace
}  // namespace icecomp::map
