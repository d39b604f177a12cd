#pragma once

namespace shell {

// Describes the bridges (LuaBridgeBase and its three kinds) and LuaTableDelegate for Lua, and registers the
// bridge components by name.
void registerLuaBridgeClasses();
// Pointer event data as Lua reads it (CS.PointerEventData); the relays pass it too.
void describePointerEventData();

}  // namespace shell
