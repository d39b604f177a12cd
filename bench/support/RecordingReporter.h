#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps the console output and remembers each run's time, for the ratios a benchmark prints at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the first run whose name begins with `name`, or 0.
  double Find(const std::string& name) const {
    auto it = seconds.lower_bound(name);
    return it != seconds.end() && it->first.starts_with(name) ? it->second : 0.0;
  }
  std::map<std::string, double> seconds;
};

}  // namespace bench
