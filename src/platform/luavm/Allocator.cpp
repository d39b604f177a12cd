/*
 * Connects Lua's allocation callback to an Allocator object, with the C heap as the default, and
 * lets a Scope swap a state's allocator and put the previous one back.
 */
#include "platform/luavm/Allocator.h"

#include <lua.h>

#include <cstdlib>

namespace luavm {
namespace {

class HeapAllocator final : public Allocator {
 public:
  void* reallocate(void* block, size_t, size_t newSize) override {
    // Handled apart because realloc() with size 0 need not free the block and return null.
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

void* Allocator::forward(void* allocator, void* block, size_t oldSize, size_t newSize) {
  return static_cast<Allocator*>(allocator)->reallocate(block, oldSize, newSize);
}

Allocator::Scope::Scope(lua_State* L, Allocator& allocator) : L_(L) {
  oldFunction_ = lua_getallocf(L_, &oldData_);
  lua_setallocf(L_, &Allocator::forward, &allocator);
}

Allocator::Scope::~Scope() { lua_setallocf(L_, oldFunction_, oldData_); }

}  // namespace luavm
