#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdks {

// What the SDK stand-ins answer, call by call. Loaded from a scenario file (docs/sdk-scenarios.md):
//
//   {"channel": {"login": {"result": "failure", "data": {"errMsg": "network"}, "delay": 5}},
//    "ads": {"show": [{"result": "skipped"}, {"result": "success"}]}}
//
// A call without an entry succeeds with the stand-in's default data after kDefaultDelay frames. A list
// answers successive calls in turn and repeats its last answer. A call that takes a key (a function
// code, a configuration key) looks for "call:key" before "call". Main thread only.
class Scenario {
 public:
  static constexpr int kDefaultDelay = 2;
  static constexpr int kMaxDelay = 600;

  struct Answer {
    std::string result = "success";
    std::map<std::string, std::string> data;  // scalars, as text
    int delay = kDefaultDelay;                // frames until the answer arrives

    bool succeeded() const { return result == "success"; }
    std::string value(const std::string& key, const std::string& fallback = {}) const;
  };

  // The scenario the stand-ins answer from (empty: every call succeeds).
  static Scenario& current();

  // Replaces the current scenario with the file's. False, with a log line naming the file and what is
  // wrong, when the file cannot be read, is not JSON or holds a value of the wrong type; the current
  // scenario is then unchanged. Unknown SDKs and calls are logged and ignored.
  static bool loadFile(const std::string& path);
  static bool loadText(std::string_view text, const std::string& source);
  static void reset();

  // The answer to the next call of `sdk`.`call` (with `key` when the call takes one).
  Answer next(std::string_view sdk, std::string_view call, std::string_view key = {});
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::vector<Answer> answers;
    size_t used = 0;
  };
  std::map<std::string, Entry, std::less<>> entries_;  // by "sdk.call" or "sdk.call:key"
};

}  // namespace sdks
