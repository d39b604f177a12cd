#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// The console output, then a table that sets every "binding/<case>" beside its "raw/<case>" (median of
// the repetitions when there are several) with the ratio binding / raw.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The cases in the order the table lists them (runs may come interleaved).
  explicit RatioReporter(std::vector<std::string> cases) : order_(std::move(cases)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Times {
    double binding = 0;
    double raw = 0;
  };
  std::map<std::string, Times> cases_;
  std::vector<std::string> order_;
};

}  // namespace bench
