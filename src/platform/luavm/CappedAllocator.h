#pragma once

#include <cstddef>

#include "platform/luavm/Allocator.h"

namespace luavm {

// Heap memory with a ceiling: a request that would take the total past the limit fails, so Lua reports
// "not enough memory" instead of growing without bound. Counts what the state holds at any moment.
class CappedAllocator final : public Allocator {
 public:
  explicit CappedAllocator(size_t limit) : limit_(limit) {}

  void* reallocate(void* block, size_t oldSize, size_t newSize) override;

  size_t used() const { return used_; }
  size_t limit() const { return limit_; }
  void setLimit(size_t limit) { limit_ = limit; }

 private:
  size_t limit_;
  size_t used_ = 0;
};

}  // namespace luavm
