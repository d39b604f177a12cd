#pragma once

#include <cstddef>
#include <thread>
#include <utility>

namespace engine {

// A stack of its own for the calling thread's signal handlers while the object lives, so that the handler
// of a fatal signal (the crash reporter's) can still run when the thread has used up its own stack: a
// handler on the overflowed stack faults again and the process ends without a word. A thread that has one
// already (the main thread's, a sanitizer's) keeps it. Every thread the engine and the shell start takes
// one first, through startThread.
class SignalStack {
 public:
  // Room for the crash handler's buffers, the backtrace and the unwinder; a guard page lies below it.
  static constexpr size_t kSize = 64 * 1024;

  SignalStack();
  ~SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

  // Whether this object's stack is the thread's (false when the thread had one already or none could be made).
  bool installed() const { return memory_ != nullptr; }

 private:
  void* memory_ = nullptr;
  size_t mapped_ = 0;
};

// A thread (std::thread or std::jthread) that runs `work` with a signal stack of its own.
template <class Thread = std::thread, class Work>
Thread startThread(Work work) {
  return Thread([work = std::move(work)]() mutable {
    SignalStack stack;
    work();
  });
}

}  // namespace engine
