#pragma once

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3 };

// The engine's log, on spdlog. Messages with arguments use fmt's numbered placeholders ("{0}"), so the
// system's own message texts are used as they stand; a message without arguments is written verbatim.
class Debug {
 public:
  using Listener = std::function<void(LogType, std::string_view)>;

  static void Log(std::string_view message) { write(LogType::Log, message); }
  static void LogWarning(std::string_view message) { write(LogType::Warning, message); }
  static void LogError(std::string_view message) { write(LogType::Error, message); }
  static void LogException(std::string_view message) { write(LogType::Exception, message); }

  template <class... Args>
    requires(sizeof...(Args) > 0)
  static void Log(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(LogType::Log)) write(LogType::Log, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
    requires(sizeof...(Args) > 0)
  static void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(LogType::Warning)) write(LogType::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
    requires(sizeof...(Args) > 0)
  static void LogError(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(LogType::Error)) write(LogType::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  // Messages below the filter are dropped (the boot raises it to Error).
  static void setFilter(LogType minimum);
  // A filter that holds against later setFilter calls (a development run's --log-level); nullopt lets go.
  static void holdFilter(std::optional<LogType> minimum);
  static LogType filter();
  static bool enabled(LogType type);

  // Listeners see every message that passes the filter (tests capture the log this way).
  static int addListener(Listener listener);
  static void removeListener(int id);
  // Whether messages also go to the console (standard error); on by default.
  static void setConsoleOutput(bool on);

  static void write(LogType type, std::string_view message);
};

}  // namespace engine
