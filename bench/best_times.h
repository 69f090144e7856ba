// For the micro-benchmarks that print a ratio at the end: runs every
// benchmark and keeps each one's best CPU time per iteration over its
// repetitions (the best is the least disturbed by other work).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Seconds by benchmark: its function name, then "/" and its arguments when
// it has any ("BM_Cut/1").
class best_times : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double s = run.GetAdjustedCPUTime() * 1e-6;  // reported in microseconds
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto [it, fresh] = seconds.emplace(name, s);
      if (!fresh && s < it->second) it->second = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The benchmark main up to the ratio: false when the arguments are wrong.
inline bool run_benchmarks(int& argc, char** argv, best_times& times) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench
