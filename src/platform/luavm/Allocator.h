#pragma once

#include <cstddef>

struct lua_State;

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
  // The lua_Alloc that hands a state's requests to the Allocator given as its user data.
  static void* forward(void* allocator, void* block, size_t oldSize, size_t newSize);

  // For its lifetime, the state takes its memory through `allocator`, which must pass the blocks on to
  // the state's own allocator (blocks made before and after are freed by either). Then the state's own
  // allocator is back.
  class Scope {
   public:
    Scope(lua_State* L, Allocator& allocator);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    lua_State* L_;
    void* (*oldFunction_)(void*, void*, size_t, size_t) = nullptr;
    void* oldData_ = nullptr;
  };
};

}  // namespace luavm
