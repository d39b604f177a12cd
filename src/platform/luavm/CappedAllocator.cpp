#include "platform/luavm/CappedAllocator.h"

#include <cstdlib>

namespace luavm {

void* CappedAllocator::reallocate(void* block, size_t oldSize, size_t newSize) {
  // For a new block Lua passes the kind of object in oldSize, not a size.
  const size_t held = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    used_ -= held;
    return nullptr;
  }
  if (newSize > held && used_ - held + newSize > limit_) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown) used_ = used_ - held + newSize;
  return grown;
}

}  // namespace luavm
