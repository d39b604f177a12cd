#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps the console output and every repetition's time by benchmark name (without "/repeats:N"), for
// the min/median/max and ratios a benchmark prints at the end.
class RepetitionReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        const std::string name = run.run_name.str();
        times[name.substr(0, name.find("/repeats:"))].push_back(run.GetAdjustedRealTime());
      }
    ConsoleReporter::ReportRuns(runs);
  }
  double median(const std::string& name) const {
    auto it = times.find(name);
    if (it == times.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  // One line per benchmark: min, median and max in `unit`.
  void printSpread(const char* unit) const {
    std::printf("\n");
    for (const auto& [name, v] : times) {
      if (v.empty()) continue;
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      std::printf("%-22s min %10.3f  median %10.3f  max %10.3f %s\n", name.c_str(), *lo, median(name), *hi, unit);
    }
  }

  std::map<std::string, std::vector<double>> times;
};

// Runs the benchmarks of the command line (quietly as far as the engine's log goes), reporting through
// `reporter`, then prints each one's spread in `unit`; call benchmark::Shutdown() when done with the figures.
inline void runRepeated(int& argc, char** argv, RepetitionReporter& reporter, const char* unit) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSpread(unit);
}

}  // namespace bench
