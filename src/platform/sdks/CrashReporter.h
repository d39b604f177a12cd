#pragma once

#include <string>
#include <vector>

namespace sdks {

// The crash-report SDK, real on this host: once its handler is enabled, a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP) or an uncaught C++ exception writes a report into the folder
// "crash_reports" of the persistent storage: the signal, the exception's message, a backtrace, the app id,
// the user id and the last log lines. The report is written from buffers prepared beforehand, with
// write(2) and without allocating, then renamed into place, so a later start never reads half a report.
// The next initialisation logs every report left by an earlier run and moves it to "reported/".
// Calls are recorded in the EventLog (sdk "crash"). Main thread only, except the handler itself.
class CrashReporter {
 public:
  static constexpr const char* kFolderName = "crash_reports";
  static constexpr const char* kReportedFolderName = "reported";
  static constexpr int kLogLines = 32;

  static CrashReporter& instance();

  void setDebugMode(bool debug);
  // Starts the SDK for `appId`, reporting into `folder` (empty: "crash_reports" of the persistent storage).
  void init(const std::string& appId, const std::string& folder = {});
  void enableUncaughtExceptionHandler();
  void setUserId(const std::string& userId);

  const std::string& folder() const { return folder_; }
  // Reports of earlier runs that the last init found (now under "reported/").
  const std::vector<std::string>& earlierReports() const { return earlier_; }
  bool handlerInstalled() const { return installed_; }

 private:
  CrashReporter() = default;
  void prepareHeader();

  std::string folder_;
  std::string appId_;
  std::string userId_;
  bool debug_ = false;
  bool installed_ = false;
  std::vector<std::string> earlier_;
};

}  // namespace sdks
