#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"
#include "platform/luavm/Vectors.h"  // vectors pass as values: the trait must be seen wherever one is sent
#include "shell/lua/LuaBridgeType.h"

namespace shell {

// A generic component that raises engine events in Lua: Lua attaches one to a scene object with the table
// that stands for the object (the entity) and a table of functions keyed by event number, and each event
// calls its function with the entity first. The base raises Start, OnDestroy and the animator state
// entry points; the derived bridges add frame, application and drag events. An error raised by a Lua
// function travels, as an exception, to whoever raised the event (the engine logs it with the
// component's name). Main thread only.
class LuaBridgeBase : public engine::Component {
 public:
  static constexpr int kSlots = static_cast<int>(BehaviourFunc::Max);

  // Attaches a bridge of `bridgeType` to `go` and initialises it. An unknown type, a missing object or a
  // bad function table (see Initilize) is an error of the caller (std::invalid_argument) and attaches
  // nothing.
  static LuaBridgeBase* Bind(int bridgeType, engine::GameObject* go, const luavm::Table& luaTbl,
                             const luavm::Table& LuaDLL);

  // Binds the entity and the functions. Without an entity table it logs an error and the bridge stays
  // silent. A function table whose integer keys lie outside 0..10, or hold something else than a
  // function, is an error of the caller (std::invalid_argument) and binds nothing.
  void Initilize(const luavm::Table& luaTbl, const luavm::Table& LuaDLL);

  // Calls the function bound to `funcIndex` with the entity and `args`; nothing when none is bound or the
  // bridge has no entity. An index outside 0..10 is std::out_of_range.
  template <class... A>
  void CallLuaBindFunc(int funcIndex, const A&... args) const {
    if (funcIndex < 0 || funcIndex >= kSlots)
      throw std::out_of_range("LuaBridgeBase.CallLuaBindFunc: event number " + std::to_string(funcIndex) +
                              " is outside 0 to 10");
    const luavm::Reference& f = _luaBindFuncs[static_cast<size_t>(funcIndex)];
    if (f.empty() || !f.live()) return;  // an environment torn down by a restart raises nothing
    auto done = luavm::Function<void(luavm::Table, std::decay_t<A>...)>(f).call(_luaEntity, args...);
    if (!done) throw std::runtime_error(done.error());
  }
  template <class... A>
  void CallLuaBindFunc(BehaviourFunc func, const A&... args) const {
    CallLuaBindFunc(static_cast<int>(func), args...);
  }

  // Entry points for an animator's state machine (or Lua) when a state is entered or left.
  void OnAnimatorStateEnter(const luavm::Value& stateInfo) const;
  void OnAnimatorStateExit(const luavm::Value& stateInfo) const;

  const luavm::Table& entity() const { return _luaEntity; }
  bool hasFunction(BehaviourFunc func) const { return !_luaBindFuncs[static_cast<size_t>(func)].empty(); }

  void Start() override;
  void OnDestroy() override;

 private:
  // The functions of `LuaDLL` by event number; std::invalid_argument naming the first bad entry.
  static std::vector<std::pair<int64_t, luavm::Reference>> checkedFunctions(const luavm::Table& LuaDLL);

  std::array<luavm::Reference, kSlots> _luaBindFuncs;
  luavm::Table _luaEntity;
};

}  // namespace shell
