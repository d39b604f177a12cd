#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sdks {

// Every call that an SDK stand-in receives, in order: what a real SDK would have been told (role reports,
// payments, analytics events). Tests read it; a run can also write it as JSON lines
// ({"frame":12,"sdk":"channel","call":"pay","args":{...}}) to a file. Main thread only.
class EventLog {
 public:
  using Value = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;
  using Args = std::vector<std::pair<std::string, Value>>;

  struct Event {
    int64_t frame = 0;
    std::string sdk;
    std::string call;
    Args args;

    // The argument of that name, or nullptr.
    const Value* arg(std::string_view name) const;
    // The argument as text ("" when missing or not a text).
    std::string text(std::string_view name) const;
  };

  // The process-wide log; the first use also starts hearing the analytics bridges of the Java layer.
  // The most events kept in memory; older ones leave the history (a file given to writeTo keeps all).
  static constexpr size_t kMaxEvents = 100000;

  static EventLog& instance();

  void record(std::string sdk, std::string call, Args args = {});
  const std::deque<Event>& events() const { return events_; }
  // The events of one SDK and call, in order.
  std::vector<Event> find(std::string_view sdk, std::string_view call) const;
  void clear() { events_.clear(); }
  // No events and no file, as a new process has it.
  static void reset();

  // Appends every later event to `path` as one JSON line; false with `error` when it cannot be opened.
  bool writeTo(const std::string& path, std::string* error = nullptr);
  void closeFile();

  static std::string toJsonLine(const Event& event);

 private:
  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  std::deque<Event> events_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace sdks
