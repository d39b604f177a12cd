// A process that overflows the stack of a thread the engine started, with the crash handler enabled, for
// the crash reporter's test: stack_overflow_child <report folder> <pool|thread>.
// It ends by the signal; exit status 64 means bad arguments, 0 that the overflow did not happen.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/engine/SignalStack.h"
#include "platform/engine/WorkerThreads.h"
#include "platform/sdks/CrashReporter.h"

namespace {

volatile int depthLimit = -1;  // never reached: the compiler cannot tell that the recursion is endless

[[gnu::noinline]] int overflow(volatile char* caller, int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  frame[1] = caller ? caller[0] : 0;
  if (depth == depthLimit) return frame[1];
  return overflow(frame, depth + 1) + frame[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string where = argv[2];
  if (where != "pool" && where != "thread") return 64;
  // The pool starts before the handler is enabled, as the HTTP client's thread does at start.
  engine::WorkerThreads pool(1);
  sdks::CrashReporter& reporter = sdks::CrashReporter::instance();
  reporter.init("app-overflow", argv[1]);
  reporter.enableUncaughtExceptionHandler();
  if (where == "pool") {
    pool.post([] { std::printf("%d\n", overflow(nullptr, 0)); });
    std::this_thread::sleep_for(std::chrono::seconds(10));
  } else {
    engine::startThread([] { std::printf("%d\n", overflow(nullptr, 0)); }).join();
  }
  return 0;
}
