#include "support/thread_peak.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace icecomp::testing {

namespace {

// The tasks of process `pid`, or -1 once it has ended (a zombie, or gone).
int task_count(int pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // The state follows the command name, which is in parentheses.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z') return -1;
  DIR* tasks = ::opendir((proc + "/task").c_str());
  if (tasks == nullptr) return -1;
  int n = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ++n;
  }
  ::closedir(tasks);
  return n;
}

}  // namespace

counted_run run_counting_threads(const std::string& exe, const std::vector<std::string>& args,
                                 const std::string& cwd) {
  background_run run(exe, args, cwd);
  counted_run out;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int n = task_count(run.pid()); n >= 0 && std::chrono::steady_clock::now() < limit;
       n = task_count(run.pid())) {
    out.peak_threads = std::max(out.peak_threads, n);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  out.result = run.finish(std::chrono::seconds(10));
  return out;
}

}  // namespace icecomp::testing
