#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.h>

#include "platform/engine/Object.h"

#include "platform/luavm/Allocator.h"
#include "platform/luavm/EnvLink.h"
#include "platform/luavm/Protected.h"
#include "platform/luavm/Result.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/StateData.h"

namespace luavm {

class ClassTables;
class Value;

// One Lua 5.4 state with the standard libraries, the host classes under the global table CS, and the global
// IsNull(object). Main thread only. Every call into Lua made through it is protected: errors come back as
// values (Result) or are logged, never thrown into the host.
class Env {
 public:
  // Returns a module's bytes (source or precompiled chunk), or nothing when it does not know the module.
  using Loader = std::function<std::optional<std::string>(const std::string& moduleName)>;

  struct Options {
    std::shared_ptr<Allocator> allocator;  // default: the C heap
  };

  // nullptr (and an error line) when the state cannot be created, e.g. for lack of memory.
  static std::unique_ptr<Env> create(Options options = {});
  ~Env();
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The most recently created environment that is not disposed, or nullptr.
  static Env* current();
  // The environment of a Lua state or of any of its coroutines.
  static Env& of(lua_State* L) { return *stateData(L).env; }

  // Closes the state. References into it become dead: calling them does nothing. Called inside a call
  // into this environment, the state is closed when that outermost call returns.
  void dispose();
  bool disposed() const { return !link_->env; }
  lua_State* state() const { return L_; }

  // Runs a text chunk; the chunk name appears in error messages ([string "chunk"]:1: ...).
  Result<> doString(std::string_view code, std::string_view chunkName = "chunk");
  // Runs a text chunk and gives its first result (nil when it returns nothing).
  Result<Value> evaluate(std::string_view code, std::string_view chunkName = "chunk");

  template <class T>
  Result<> setGlobal(std::string_view name, const T& value) {
    if (disposed()) return Result<>::failure("Lua environment was disposed");
    const std::string key(name);
    return protect(L_, [&](lua_State* S) {
      StackFor<T>::push(S, value);
      lua_setglobal(S, key.c_str());
    });
  }

  // A global converted to T; nothing when it is nil or absent, and nothing with an error line when it is
  // of another type. Read a Lua function as a typed host callback with getGlobal<Function<void(int)>>.
  template <class T>
  std::optional<T> getGlobal(std::string_view name) {
    if (disposed()) return std::nullopt;
    const std::string key(name);
    std::optional<T> value;
    bool wrongType = false;
    Result<> done = protect(L_, [&](lua_State* S) {
      lua_getglobal(S, key.c_str());
      if (lua_isnil(S, -1)) return;
      if (!Stack<T>::is(S, -1)) {
        wrongType = true;
        return;
      }
      value.emplace(Stack<T>::get(S, -1));
    });
    if (!done) engine::Debug::LogError("[luavm.Env] reading global '{0}' failed: {1}", key, done.error());
    if (wrongType) engine::Debug::LogError("[luavm.Env] global '{0}' has an unexpected type", key);
    return value;
  }

  // Adds a module searcher ahead of Lua's file searchers (after earlier loaders). The chunk is named after
  // the module; a loader that throws a std::exception makes require raise that error.
  void addLoader(Loader loader);

  // Modules come only from package.preload, the added loaders and paths the Lua code sets itself:
  // package.path and package.cpath are emptied and the searchers for native libraries removed.
  void restrictModuleSearch();

  // Once per frame: a step of the garbage collector.
  void tick();

  // Every host callback and reference bound to a Lua value made so far becomes inert; calling one logs an
  // error and does nothing.
  void releaseCallbacks();

  // Bytes the state holds.
  size_t memoryInUse() const;
  // Where the state's memory comes from (the C heap unless the options gave another).
  Allocator& allocator() const { return allocator_ ? *allocator_ : Allocator::heap(); }

  // For the binding's internals.
  const std::shared_ptr<EnvLink>& link() const { return link_; }
  ClassTables& classTables() { return *classTables_; }

  // Whether a call from the host into this environment is running (Lua code may then be on the stack).
  bool inCall() const { return callDepth_ > 0; }

  // Marks a call from the host into this environment, so that dispose() inside it waits for its end.
  class CallScope {
   public:
    explicit CallScope(Env& env) : env_(env) { ++env_.callDepth_; }
    ~CallScope() {
      if (--env_.callDepth_ == 0 && env_.closePending_) env_.close();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    Env& env_;
  };

 private:
  Env() = default;
  static int searchLoader(lua_State* L);
  void close();
  void keepReferencedObjects(std::vector<std::shared_ptr<engine::Object>>& keep);

  lua_State* L_ = nullptr;
  StateData stateData_;
  std::shared_ptr<Allocator> allocator_;
  std::shared_ptr<EnvLink> link_ = std::make_shared<EnvLink>();
  std::unique_ptr<ClassTables> classTables_;
  std::vector<std::unique_ptr<Loader>> loaders_;
  std::vector<lua_CFunction> nativeSearchers_;  // Lua's searchers of C libraries, for restrictModuleSearch
  int callDepth_ = 0;
  bool closePending_ = false;
  int keeper_ = 0;  // registration with engine::Resources while the state is open
};

}  // namespace luavm
