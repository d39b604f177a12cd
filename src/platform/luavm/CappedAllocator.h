#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/luavm/Allocator.h"

namespace luavm {

// Memory with a ceiling: a request that would take what it has handed out past the limit fails, so Lua
// reports "not enough memory" instead of growing without bound. It takes the blocks from another
// allocator (the C heap unless given), so it can stand in for a state's own allocator for a while
// (Allocator::Scope) and that allocator still sees every block. It can also carry a deadline: past it,
// every growing request fails, which stops work inside a single C function at its next allocation, where
// no instruction hook reaches.
class CappedAllocator final : public Allocator {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Refusal { None, Limit, Deadline };

  explicit CappedAllocator(size_t limit, Allocator& inner = Allocator::heap()) : limit_(limit), inner_(inner) {}

  void* reallocate(void* block, size_t oldSize, size_t newSize) override;

  // What it handed out and was not given back (blocks made before it stood in count when they are freed).
  size_t used() const { return balance_ > 0 ? static_cast<size_t>(balance_) : 0; }
  size_t limit() const { return limit_; }
  void setLimit(size_t limit) { limit_ = limit; }
  void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
  // Why the latest request was refused (None while none was).
  Refusal refusal() const { return refusal_; }

 private:
  size_t limit_;
  Allocator& inner_;
  int64_t balance_ = 0;
  std::optional<Clock::time_point> deadline_;
  Refusal refusal_ = Refusal::None;
};

}  // namespace luavm
