#pragma once

#include <cstddef>

namespace luavm {

// Where a Lua state's memory comes from. Lua asks for every block through reallocate (new blocks with
// block == nullptr, frees with newSize == 0); returning nullptr for a growing request makes Lua raise its
// out-of-memory error. Shrinking and freeing must never fail.
class Allocator {
 public:
  virtual ~Allocator() = default;
  virtual void* reallocate(void* block, size_t oldSize, size_t newSize) = 0;

  // The C heap, shared by every environment that is given no allocator of its own.
  static Allocator& heap();
};

}  // namespace luavm
