/*
 * Prints the normal console report while noting the time per call of each case, then adds a table
 * that sets the two sides next to each other. ReportRuns fills cases_ as results come in, and
 * Finalize reads it at the end.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A case run once counts as it is; a repeated one counts by its median, so single repetitions
    // and other aggregates do not overwrite the figure.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (!single && !median) continue;
    const std::string name = run.run_name.function_name;
    // "binding/property get" splits into the side "binding" and the case "property get"; names
    // without a slash are left out.
    const auto slash = name.find('/');
    if (slash == std::string::npos) continue;
    const std::string side = name.substr(0, slash);
    const std::string which = name.substr(slash + 1);
    if (std::find(order_.begin(), order_.end(), which) == order_.end()) order_.push_back(which);
    // The adjusted time is per iteration, so 25000 ns with 1000 calls gives 25 ns per call.
    const double perCall = run.GetAdjustedRealTime() / static_cast<double>(run.counters.at("calls").value);
    if (side == "binding") cases_[which].binding = perCall;
    else if (side == "raw") cases_[which].raw = perCall;
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // Starts at the length of the heading "case" and grows to the longest name.
  size_t width = 4;
  for (const auto& name : order_) width = std::max(width, name.size());
  std::printf("\n%-*s %14s %14s %8s\n", static_cast<int>(width), "case", "binding ns/call", "raw ns/call", "ratio");
  for (const auto& name : order_) {
    const Times& t = cases_[name];
    // Without a raw time the ratio prints as 0, which avoids a division by zero.
    const double ratio = t.raw > 0 ? t.binding / t.raw : 0;
    std::printf("%-*s %14.1f %14.1f %8.2f\n", static_cast<int>(width), name.c_str(), t.binding, t.raw, ratio);
  }
  std::fflush(stdout);
}

}  // namespace bench
