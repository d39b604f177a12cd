#include "platform/engine/SignalStack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace engine {

SignalStack::SignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t mapped = kSize + page;
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  // Stacks grow down: a handler that runs past the bottom faults on the guard page instead of writing
  // over whatever lies below.
  ::mprotect(memory, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(memory) + page;
  stack.ss_size = kSize;
  if (::sigaltstack(&stack, nullptr) != 0) {
    ::munmap(memory, mapped);
    return;
  }
  memory_ = memory;
  mapped_ = mapped;
}

SignalStack::~SignalStack() {
  if (!memory_) return;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(memory_) + (mapped_ - kSize)) {
    if (current.ss_flags & SS_ONSTACK) return;  // inside a handler on it: it stays, and its pages with it
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
  ::munmap(memory_, mapped_);
}

}  // namespace engine
