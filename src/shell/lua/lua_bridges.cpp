#include "shell/lua/lua_bridges.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Vectors.h"
#include "platform/ui_lua/UiClasses.h"
#include "shell/lua/LuaBridgeApplication.h"
#include "shell/lua/LuaBridgeDragable3D.h"
#include "shell/lua/LuaBridgeDragableUI.h"
#include "shell/lua/LuaTableDelegate.h"
#include "shell/lua/lua_helpers.h"

namespace shell {
namespace {

LuaBridgeBase* bind(int type, engine::GameObject* go, const luavm::Table& entity, const luavm::Table& functions) {
  return LuaBridgeBase::Bind(type, go, entity, functions);
}
// Wrappers for zero, one and two arguments stand behind Lua's CallLuaBindFunc. The index is a
// BehaviourFunc number, and the arguments are luavm::Value, so one signature serves different Lua
// types.
void call0(const LuaBridgeBase& b, int index) { b.CallLuaBindFunc(index); }
void call1(const LuaBridgeBase& b, int index, const luavm::Value& a1) { b.CallLuaBindFunc(index, a1); }
void call2(const LuaBridgeBase& b, int index, const luavm::Value& a1, const luavm::Value& a2) {
  b.CallLuaBindFunc(index, a1, a2);
}

// Action is a template, which has no single address to register, so each argument count from zero
// to three gets its own function. A name the bound table lacks does nothing, and an error in the
// Lua function leaves as std::runtime_error.
void action0(LuaTableDelegate& d, const std::string& name) { d.Action(name); }
void action1(LuaTableDelegate& d, const std::string& name, const luavm::Value& t1) { d.Action(name, t1); }
void action2(LuaTableDelegate& d, const std::string& name, const luavm::Value& t1, const luavm::Value& t2) {
  d.Action(name, t1, t2);
}
void action3(LuaTableDelegate& d, const std::string& name, const luavm::Value& t1, const luavm::Value& t2,
             const luavm::Value& t3) {
  d.Action(name, t1, t2, t3);
}


}  // namespace

// The event data relays hand Lua is the UI layer's own class, described once there.
void describePointerEventData() {
  uilua::describeValueClasses();
  uilua::describeEventClasses();
}

void registerLuaBridgeClasses() {
  describePointerEventData();
  registerLuaHelperClasses();
  engine::ComponentRegistry::registerType<LuaBridgeBase>("LuaBridgeBase");
  engine::ComponentRegistry::registerType<LuaBridgeApplication>("LuaBridgeApplication");
  engine::ComponentRegistry::registerType<LuaBridgeDragableUI>("LuaBridgeDragableUI");
  engine::ComponentRegistry::registerType<LuaBridgeDragable3D>("LuaBridgeDragable3D");

  enginelua::component<LuaBridgeBase>()
      .function<&bind>("Bind")
      .method<&LuaBridgeBase::Initilize>("Initilize")
      .method<&call0>("CallLuaBindFunc")
      .method<&call1>("CallLuaBindFunc")
      .method<&call2>("CallLuaBindFunc")
      .method<&LuaBridgeBase::OnAnimatorStateEnter>("OnAnimatorStateEnter")
      .method<&LuaBridgeBase::OnAnimatorStateExit>("OnAnimatorStateExit")
      .enumeration("LuaBridgeType", kLuaBridgeTypeNames)
      .enumeration("BehaviourFunc", kBehaviourFuncNames);
  enginelua::component<LuaBridgeApplication, LuaBridgeBase>();
  enginelua::component<LuaBridgeDragableUI, LuaBridgeBase>();
  enginelua::component<LuaBridgeDragable3D, LuaBridgeBase>()
      .function<&LuaBridgeDragable3D::ScreenPointToWorldPoint>("ScreenPointToWorldPoint")
      .property<&LuaBridgeDragable3D::isDraging>("isDraging");

  luavm::Class<LuaTableDelegate>("LuaTableDelegate")
      .constructor<>()
      .method<&LuaTableDelegate::Bind>("Bind")
      .method<&LuaTableDelegate::HasFunc>("HasFunc")
      .method<&action0>("Action")
      .method<&action1>("Action")
      .method<&action2>("Action")
      .method<&action3>("Action");
}

}  // namespace shell
