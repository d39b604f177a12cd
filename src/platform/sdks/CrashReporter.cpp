/*
 * Turns a fatal signal or a std::terminate into a text report on disk, and lets the next init
 * collect the reports left behind. Ordinary code fills one shared HandlerState ahead of time: init
 * sets the folder, prepareHeader rebuilds the header after each setter, and rememberLine feeds a
 * ring of log lines. onTerminate adds the exception text and aborts, so both routes meet in
 * onFatalSignal, which calls writeReport. Enabling the handler before init is accepted, but no
 * report is written until init has supplied a folder.
 */
#include "platform/sdks/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/SignalStack.h"
#include "platform/sdks/EventLog.h"

namespace sdks {
namespace {

constexpr size_t kPathMax = 1024;
constexpr size_t kHeaderMax = 2048;
constexpr size_t kLineMax = 256;
constexpr size_t kExceptionMax = 1024;
constexpr int kFrames = 64;
// SIGABRT has to stay in this list: onTerminate relies on it to get its report written.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

// Everything the handler reads is prepared here beforehand; it only copies and writes.
struct HandlerState {
  // Empty until init has run; writeReport takes that as "no place to write".
  char folder[kPathMax] = {};
  char header[kHeaderMax] = {};
  size_t headerLength = 0;
  char exception[kExceptionMax] = {};
  volatile sig_atomic_t hasException = 0;
  char lines[CrashReporter::kLogLines][kLineMax] = {};
  // Counts the lines remembered so far; the slot is this count modulo kLogLines. After 40 lines
  // the newest sits in slot 39 % 32 = 7.
  std::atomic<unsigned> nextLine{0};
  // Entries into the handler so far; only the one that finds 0 here writes a report.
  std::atomic<int> handling{0};
  std::mutex linesMutex;  // between logging threads; the handler reads without it
};

HandlerState& state() {
  static HandlerState* s = new HandlerState();  // never freed: the handler may run during exit
  return *s;
}

// Copies into a fixed buffer, always terminated.
void copyInto(char* to, size_t capacity, std::string_view from) {
  // The capacity must be at least 1, or the subtraction wraps. With 256, a message of 300 bytes
  // keeps its first 255.
  const size_t n = std::min(from.size(), capacity - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// --- async-signal-safe helpers ---

void put(int fd, const char* text, size_t length) {
  // write(2) may take only part of the text, so the loop goes on from where it stopped. An
  // interrupted call is repeated; on another error the rest is dropped, as the handler has nowhere
  // to report it.
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void put(int fd, const char* text) { put(fd, text, std::strlen(text)); }

// Decimal digits of `value` into `out` (at least 21 bytes); returns the length.
size_t digits(long long value, char* out) {
  char reversed[24];
  size_t n = 0;
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest long long has no positive counterpart and negating it
  // directly would overflow.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // The body runs at least once, so 0 gives "0". Digits come out lowest first (120 is stored as 0,
  // 2, 1) and are turned round below.
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  size_t length = 0;
  if (negative) out[length++] = '-';
  while (n > 0) out[length++] = reversed[--n];
  out[length] = '\0';
  return length;
}

void putNumber(int fd, long long value) {
  char text[24];
  put(fd, text, digits(value, text));
}

// Appends to a path buffer; false when it would not fit.
bool append(char* path, size_t& length, const char* text) {
  const size_t n = std::strlen(text);
  if (length + n + 1 > kPathMax) return false;
  // The terminator is copied too, so the path is a valid C string after each step; the next append
  // overwrites it.
  std::memcpy(path + length, text, n + 1);
  length += n;
  return true;
}

// A table of literals, since strsignal is not async-signal-safe.
const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
  }
  return "signal";
}

// Runs inside the signal handler, so it keeps to stack buffers, the prepared state and the helpers
// above. The name is made of seconds and process id, as in "crash-1700000000-4321.txt"; init
// searches for this prefix and extension, so a change here must be made there too.
void writeReport(int sig) {
  HandlerState& s = state();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char number[24];
  char finalPath[kPathMax];
  size_t length = 0;
  finalPath[0] = '\0';
  if (s.folder[0] == '\0') return;  // enabled before init: nowhere to report to
  if (!append(finalPath, length, s.folder) || !append(finalPath, length, "/crash-")) return;
  digits(static_cast<long long>(now.tv_sec), number);
  if (!append(finalPath, length, number) || !append(finalPath, length, "-")) return;
  digits(static_cast<long long>(::getpid()), number);
  if (!append(finalPath, length, number)) return;
  // Both names share one stem in one folder, so the final rename stays within a file system. A
  // report cut short keeps ".tmp", which init does not pick up.
  char tempPath[kPathMax];
  std::memcpy(tempPath, finalPath, length + 1);
  size_t tempLength = length;
  if (!append(finalPath, length, ".txt") || !append(tempPath, tempLength, ".tmp")) return;

  const int fd = ::open(tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  put(fd, "crash report\nsignal: ");
  putNumber(fd, sig);
  put(fd, " (");
  put(fd, signalName(sig));
  put(fd, ")\npid: ");
  putNumber(fd, ::getpid());
  put(fd, "\ntime: ");
  putNumber(fd, static_cast<long long>(now.tv_sec));
  put(fd, "\n");
  put(fd, s.header, s.headerLength);
  if (s.hasException) {
    put(fd, "uncaught exception: ");
    put(fd, s.exception);
    put(fd, "\n");
  }
  put(fd, "backtrace:\n");
  void* frames[kFrames];
  const int count = ::backtrace(frames, kFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  put(fd, "last log lines:\n");
  // Pairs with the release store in rememberLine: the text of each counted line was written before
  // the count became visible.
  const unsigned next = s.nextLine.load(std::memory_order_acquire);
  // Oldest line still in the ring: with 40 remembered, 40 - 32 = 8; with 5, it starts at 0.
  const unsigned first = next > CrashReporter::kLogLines ? next - CrashReporter::kLogLines : 0;
  for (unsigned i = first; i < next; ++i) {
    put(fd, s.lines[i % CrashReporter::kLogLines]);
    put(fd, "\n");
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(tempPath, finalPath);
}

void onFatalSignal(int sig, siginfo_t*, void*) {
  // A second fault while reporting (or on another thread) only ends the process.
  if (state().handling.fetch_add(1) == 0) writeReport(sig);
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // blocked until the handler returns, then ends the process with this signal
}

// Runs as ordinary code before any signal is raised. Rethrowing is the way to reach the message,
// as an exception_ptr does not expose its object.
void onTerminate() {
  HandlerState& s = state();
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      copyInto(s.exception, kExceptionMax, x.what());
      s.hasException = 1;
    } catch (...) {  // the process is ending: whatever was thrown, the report says so
      copyInto(s.exception, kExceptionMax, "an exception that is not a std::exception");
      s.hasException = 1;
    }
  } else {
    copyInto(s.exception, kExceptionMax, "std::terminate without an active exception");
    s.hasException = 1;
  }
  // Raises SIGABRT, whose handler writes the report; an uncaught exception therefore shows up
  // there as SIGABRT plus its message.
  std::abort();
}

// The mutex makes writers take turns, so a relaxed load of the count is enough. The count is
// raised only after the text is in its slot.
void rememberLine(engine::LogType, std::string_view message) {
  HandlerState& s = state();
  std::lock_guard lock(s.linesMutex);
  const unsigned index = s.nextLine.load(std::memory_order_relaxed);
  copyInto(s.lines[index % CrashReporter::kLogLines], kLineMax, message);
  s.nextLine.store(index + 1, std::memory_order_release);
}

void record(const char* call, EventLog::Args args = {}) { EventLog::instance().record("crash", call, std::move(args)); }

}  // namespace

CrashReporter& CrashReporter::instance() {
  static CrashReporter reporter;
  return reporter;
}

void CrashReporter::setDebugMode(bool debug) {
  record("setDebugMode", {{"debug", debug}});
  debug_ = debug;
  prepareHeader();
}

void CrashReporter::init(const std::string& appId, const std::string& folder) {
  record("init", {{"appId", appId}});
  appId_ = appId;
  folder_ = !folder.empty() ? folder : engine::files::join(engine::Application::persistentDataPath(), kFolderName);
  namespace fs = std::filesystem;
  // The error code keeps a failure from throwing; init logs it and carries on.
  std::error_code ec;
  fs::create_directories(fs::path(folder_) / kReportedFolderName, ec);
  if (ec) engine::Debug::LogError("[CrashReport] cannot create the report folder {0}: {1}", folder_, ec.message());
  if (folder_.size() >= kPathMax - 64) {
    engine::Debug::LogError("[CrashReport] the report folder path {0} is too long; crashes will not be reported", folder_);
  }
  copyInto(state().folder, kPathMax, folder_);
  prepareHeader();

  earlier_.clear();
  // Collected first and moved afterwards, so the folder does not change while it is being
  // iterated.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("crash-", 0) == 0 && entry.path().extension() == ".txt") found.push_back(entry.path());
  }
  // The names begin with the seconds, so sorting by path lists older reports first while the digit
  // counts match.
  std::sort(found.begin(), found.end());
  for (const fs::path& report : found) {
    const fs::path moved = fs::path(folder_) / kReportedFolderName / report.filename();
    fs::rename(report, moved, ec);
    // A report that cannot be moved is listed under its old path and stays there for the next init
    // to find.
    const std::string where = (ec ? report : moved).string();
    earlier_.push_back(where);
    engine::Debug::LogError("[CrashReport] an earlier run crashed; its report is {0}", where);
  }
}

void CrashReporter::enableUncaughtExceptionHandler() {
  record("enableUncaughtExceptionHandler");
  // A repeated call is recorded but installs nothing again.
  if (installed_) return;
  installed_ = true;
  state();  // made here, never inside the handler
  if (folder_.empty()) engine::Debug::LogWarning("[CrashReport] the handler is enabled before init; crashes go unreported until then");
  // The first backtrace loads the unwinder, which allocates: never let that happen inside the handler.
  void* warm[2];
  ::backtrace(warm, 2);
  // A stack of its own for this thread's handler, so that a stack overflow can still be reported; the
  // threads the engine starts take one each.
  static engine::SignalStack* callerStack = new engine::SignalStack();
  (void)callerStack;
  struct sigaction action{};
  action.sa_sigaction = &onFatalSignal;
  // SA_SIGINFO selects the three-argument handler; SA_ONSTACK runs it on the alternate stack set
  // up above.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // Other signals stay deliverable during the handler, so a different fault while reporting enters
  // it again and meets the handling counter.
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
  std::set_terminate(&onTerminate);
  engine::Debug::addListener(&rememberLine);
}

void CrashReporter::setUserId(const std::string& userId) {
  record("setUserId", {{"userId", userId}});
  userId_ = userId;
  prepareHeader();
}

void CrashReporter::prepareHeader() {
  const std::string header = "app id: " + appId_ + "\nuser id: " + userId_ + "\ndebug: " + (debug_ ? "true" : "false") +
                             "\napp version: " + engine::Application::version() + "\n";
  HandlerState& s = state();
  copyInto(s.header, kHeaderMax, header);
  // Measured on the copy, which may have been cut, so that writeReport does not read past the
  // buffer.
  s.headerLength = std::strlen(s.header);
}

}  // namespace sdks
