#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace fxbench {

// Wall-clock seconds of each repetition, for the min/median/max the benchmarks print.
struct Samples {
  std::vector<double> seconds;
  template <class F>
  void time(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // 0 for a benchmark that did not run (filtered out).
  double min() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
  double max() const { return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }
  double median() const {
    if (seconds.empty()) return 0;
    auto s = seconds;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

}  // namespace fxbench
