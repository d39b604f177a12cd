#include "shell/lua/LuaBridgeBase.h"

#include <utility>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "shell/lua/LuaBridgeApplication.h"
#include "shell/lua/LuaBridgeDragable3D.h"
#include "shell/lua/LuaBridgeDragableUI.h"

namespace shell {

LuaBridgeBase* LuaBridgeBase::Bind(int bridgeType, engine::GameObject* go, const luavm::Table& luaTbl,
                                   const luavm::Table& LuaDLL) {
  if (!go) throw std::invalid_argument("LuaBridgeBase.Bind: no scene object to attach the bridge to");
  checkedFunctions(LuaDLL);  // a bad table attaches nothing
  LuaBridgeBase* bridge = nullptr;
  switch (static_cast<LuaBridgeType>(bridgeType)) {
    case LuaBridgeType::Base: bridge = go->AddComponent<LuaBridgeBase>(); break;
    case LuaBridgeType::Application: bridge = go->AddComponent<LuaBridgeApplication>(); break;
    case LuaBridgeType::DragableUI: bridge = go->AddComponent<LuaBridgeDragableUI>(); break;
    case LuaBridgeType::Dragable3D: bridge = go->AddComponent<LuaBridgeDragable3D>(); break;
    default:
      throw std::invalid_argument("LuaBridgeBase.Bind: unknown bridge type " + std::to_string(bridgeType));
  }
  bridge->Initilize(luaTbl, LuaDLL);
  return bridge;
}

void LuaBridgeBase::Initilize(const luavm::Table& luaTbl, const luavm::Table& LuaDLL) {
  if (!luaTbl) {
    engine::Debug::LogError("LuaComponent.Initilize: initilize with nil lua table");
    return;
  }
  // Checked in full before anything is bound, so a bad table leaves the bridge as it was.
  for (auto& [index, function] : checkedFunctions(LuaDLL)) _luaBindFuncs[static_cast<size_t>(index)] = std::move(function);
  _luaEntity = luaTbl;
}

std::vector<std::pair<int64_t, luavm::Reference>> LuaBridgeBase::checkedFunctions(const luavm::Table& LuaDLL) {
  std::vector<std::pair<int64_t, luavm::Reference>> entries;
  std::string fault;
  if (LuaDLL) {
    LuaDLL.forEach([&](const luavm::Value& key, const luavm::Value& value) {
      if (key.type() != luavm::Type::Number) return;
      auto index = key.as<int64_t>();
      if (!index) return;  // a fractional key is not an event number
      if (!fault.empty()) return;
      if (*index < 0 || *index >= kSlots)
        fault = "event number " + std::to_string(*index) + " is outside 0 to 10";
      else if (value.type() != luavm::Type::Function)
        fault = "the entry for event " + std::to_string(*index) + " is not a function";
      else
        entries.emplace_back(*index, value.reference());
    });
  }
  if (!fault.empty()) throw std::invalid_argument("LuaBridgeBase.Initilize: " + fault);
  return entries;
}

void LuaBridgeBase::OnAnimatorStateEnter(const luavm::Value& stateInfo) const {
  CallLuaBindFunc(BehaviourFunc::OnAnimatorStateEnter, stateInfo);
}

void LuaBridgeBase::OnAnimatorStateExit(const luavm::Value& stateInfo) const {
  CallLuaBindFunc(BehaviourFunc::OnAnimatorStateExit, stateInfo);
}

void LuaBridgeBase::Start() { CallLuaBindFunc(BehaviourFunc::Start); }

// An object may outlive its Lua environment; the live() test in CallLuaBindFunc then makes this do
// nothing.
void LuaBridgeBase::OnDestroy() { CallLuaBindFunc(BehaviourFunc::OnDestroy); }

}  // namespace shell
