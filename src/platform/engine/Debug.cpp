/*
 * Filters log messages by severity and passes those that survive to an spdlog logger on standard
 * error and to the registered listeners. All state sits in one function-local static behind one
 * mutex; write copies the listeners under that lock and calls them after releasing it.
 */
#include "platform/engine/Debug.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <optional>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;  // background threads may log too
  LogType filter = LogType::Log;
  std::optional<LogType> held;  // a filter that later setFilter calls do not change
  bool console = true;
  int nextId = 0;
  std::map<int, Debug::Listener> listeners;
  std::shared_ptr<spdlog::logger> logger;

  LogState() {
    // spdlog throws when a logger name is registered twice, so this state must be constructed once
    // per process.
    logger = spdlog::stderr_color_mt("gameshell");
    logger->set_pattern("%^[%L]%$ %v");
    // Lets every level through, so that `filter` alone decides what is dropped.
    logger->set_level(spdlog::level::trace);
  }
};

LogState& state() {
  static LogState s;
  return s;
}

spdlog::level::level_enum levelOf(LogType type) {
  switch (type) {
    case LogType::Log: return spdlog::level::info;
    case LogType::Warning: return spdlog::level::warn;
    case LogType::Error: return spdlog::level::err;
    case LogType::Exception: return spdlog::level::critical;
  }
  return spdlog::level::info;
}

}  // namespace

void Debug::setFilter(LogType minimum) {
  std::lock_guard lock(state().mutex);
  if (!state().held) state().filter = minimum;
}

void Debug::holdFilter(std::optional<LogType> minimum) {
  std::lock_guard lock(state().mutex);
  state().held = minimum;
  // Letting go leaves the held level in force until the next setFilter; levels refused meanwhile
  // are not remembered.
  if (minimum) state().filter = *minimum;
}

LogType Debug::filter() {
  std::lock_guard lock(state().mutex);
  return state().filter;
}

bool Debug::enabled(LogType type) { return type >= filter(); }

int Debug::addListener(Listener listener) {
  std::lock_guard lock(state().mutex);
  int id = ++state().nextId;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void Debug::removeListener(int id) {
  std::lock_guard lock(state().mutex);
  state().listeners.erase(id);
}

void Debug::setConsoleOutput(bool on) {
  std::lock_guard lock(state().mutex);
  state().console = on;
}

void Debug::write(LogType type, std::string_view message) {
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(state().mutex);
    if (type < state().filter) return;
    if (state().console) state().logger->log(levelOf(type), "{}", message);
    // The mutex is not recursive, so a listener that logs or removes itself would deadlock if
    // called under the lock.
    listeners = state().listeners;
  }
  for (auto& [id, listener] : listeners) listener(type, message);
}

}  // namespace engine
