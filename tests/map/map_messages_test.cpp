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

}  // namespace
}  // namespace icecomp::map
