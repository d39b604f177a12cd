// The crash handler runs in a child process that really crashes; the parent plays the next start.
#include "platform/sdks/CrashReporter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/engine/Debug.h"
#include "support/LogCapture.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sdks::CrashReporter;

// A folder that does not exist gives an empty list, because the error_code overload does not
// throw. Subfolders are skipped, so a report moved into "reported" no longer counts here.
std::vector<fs::path> reportsIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) found.push_back(e.path());
  return found;
}

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CrashReporterTest : public ::testing::Test {
 protected:
  // Runs `crash` in a child process with the handler enabled; the signal that ended the child.
  int crashChild(const std::function<void()>& crash) {
    // After the fork the two processes share files but not memory. What the child sets on its
    // CrashReporter never reaches the parent's instance; the report on disk is the only thing
    // passed on.
    const pid_t pid = ::fork();
    if (pid == 0) {
      CrashReporter& reporter = CrashReporter::instance();
      reporter.init("app-42", folder.string());
      reporter.enableUncaughtExceptionHandler();
      reporter.setUserId("user-7");
      engine::Debug::LogWarning("the line before the crash");
      crash();
      ::_exit(0);  // not reached when the crash works
    }
    // Waiting for the child means its report is finished before the test reads it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 0 stands for a child that exited by itself, as no signal has that number.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  testsupport::TempDir dir;
  // Declared after dir, which its initialiser uses.
  const fs::path folder = dir / "crash_reports";
};

TEST_F(CrashReporterTest, FatalSignalWritesAReportThatTheNextStartFinds) {
  ASSERT_EQ(crashChild([] { std::raise(SIGSEGV); }), SIGSEGV);

  const auto reports = reportsIn(folder);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].extension(), ".txt");
  const std::string report = read(reports[0]);
  for (const char* part : {"signal: 11 (SIGSEGV)", "app id: app-42", "user id: user-7", "backtrace:\n",
                           "last log lines:\n", "the line before the crash"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  // A plain signal has no exception behind it, so the report must not mention one.
  EXPECT_EQ(report.find("uncaught exception"), std::string::npos);

  // Capturing starts after the child has ended, so the line checked below comes from the parent's
  // init().
  testsupport::LogCapture log;
  CrashReporter::instance().init("app-42", folder.string());
  ASSERT_EQ(CrashReporter::instance().earlierReports().size(), 1u);
  EXPECT_TRUE(log.containsError("[CrashReport] an earlier run crashed; its report is"));
  // init() has moved the report into the subfolder. That is how the next init() knows it was
  // already seen.
  EXPECT_TRUE(reportsIn(folder).empty());
  EXPECT_EQ(reportsIn(folder / "reported").size(), 1u);
  // Seen once: the start after that finds nothing new.
  CrashReporter::instance().init("app-42", folder.string());
  EXPECT_TRUE(CrashReporter::instance().earlierReports().empty());
}

TEST_F(CrashReporterTest, UncaughtExceptionIsReportedWithItsMessage) {
  // An exception that leaves a thread's function ends in std::terminate and then abort, so the
  // signal is SIGABRT and join() never returns.
  ASSERT_EQ(crashChild([] { std::thread([] { throw std::runtime_error("boom in a worker"); }).join(); }), SIGABRT);
  const auto reports = reportsIn(folder);
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = read(reports[0]);
  EXPECT_NE(report.find("signal: 6 (SIGABRT)"), std::string::npos) << report;
  EXPECT_NE(report.find("uncaught exception: boom in a worker"), std::string::npos) << report;
}

// The thread's own stack is used up, so the handler can only run on a stack of its own, which every
// thread the engine starts has, also one started before the handler was enabled.
TEST_F(CrashReporterTest, AStackOverflowOnAThreadTheEngineStartedIsReported) {
  for (const char* where : {"pool", "thread"}) {
    SCOPED_TRACE(where);
    const fs::path reports = folder / where;
    const auto outcome = testsupport::runProcess({GS_STACK_OVERFLOW_CHILD, reports.string(), where},
                                               fs::path(dir / where) / "tmp");
    EXPECT_EQ(outcome.status, -1) << outcome.err;  // ended by the signal
    const auto found = reportsIn(reports);
    ASSERT_EQ(found.size(), 1u) << outcome.err;
    const std::string report = read(found[0]);
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("app id: app-overflow"), std::string::npos) << report;
  }
}

// Calls init() alone, without enableUncaughtExceptionHandler(), and expects the crash to leave
// nothing behind.
TEST_F(CrashReporterTest, WithoutTheHandlerNoReportIsWritten) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    CrashReporter::instance().init("app", folder.string());
    // A forked child inherits its parent's signal handlers; the default action makes the raise end
    // the process.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(reportsIn(folder).empty());
}

}  // namespace
