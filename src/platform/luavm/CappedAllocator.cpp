#include "platform/luavm/CappedAllocator.h"

namespace luavm {

void* CappedAllocator::reallocate(void* block, size_t oldSize, size_t newSize) {
  // For a new block Lua passes the kind of object in oldSize, not a size.
  const int64_t held = block ? static_cast<int64_t>(oldSize) : 0;
  const int64_t growth = static_cast<int64_t>(newSize) - held;
  if (newSize > 0 && growth > 0) {
    if (balance_ + growth > static_cast<int64_t>(limit_)) {
      refusal_ = Refusal::Limit;
      return nullptr;
    }
    if (deadline_ && Clock::now() > *deadline_) {
      refusal_ = Refusal::Deadline;
      return nullptr;
    }
  }
  void* result = inner_.reallocate(block, oldSize, newSize);
  // Freeing and shrinking never fail; a failed growth leaves the block as it was.
  if (result || newSize == 0) balance_ += newSize == 0 ? -held : growth;
  return result;
}

}  // namespace luavm
