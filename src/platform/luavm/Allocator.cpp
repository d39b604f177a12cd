/*
 * Serves Allocator::heap() from the C library through one stateless shared object.
 */
#include "platform/luavm/Allocator.h"

#include <cstdlib>

namespace luavm {
namespace {

class HeapAllocator final : public Allocator {
 public:
  void* reallocate(void* block, size_t, size_t newSize) override {
    // Zero is handled apart because realloc's answer to it varies between C libraries.
    if (newSize == 0) {
      std::free(block);
      return nullptr;
    }
    return std::realloc(block, newSize);
  }
};

}  // namespace

Allocator& Allocator::heap() {
  static HeapAllocator instance;
  return instance;
}

}  // namespace luavm
