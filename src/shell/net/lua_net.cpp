/*
 * Exposes the network functions to Lua as one class and defines how a raw pointer crosses between
 * C++ and Lua. The Stack specialization comes first because C++ requires it to be declared before
 * any binding template instantiates Stack<void*>. Registration then pairs each function with its
 * script-side name.
 */
#include "shell/net/lua_net.h"

#include <lua.h>

#include "platform/luavm/Class.h"
#include "shell/net/Network.h"

namespace luavm {

// The library's message pointer reaches Lua as a light userdata: opaque, compared by address, never
// dereferenced by anyone but the library.
template <>
struct Stack<void*> {
  // Must agree with is() below, which lets through light userdata and nil.
  static constexpr Kinds kinds = kind::LightUserdata | kind::Nil;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = true;
  // Null becomes nil, so a script can test a pointer with a plain "if"; a light userdata holding
  // null would still count as true in Lua.
  static void push(lua_State* L, void* v) {
    if (v) lua_pushlightuserdata(L, v);
    else lua_pushnil(L);
  }
  // A missing argument passes as well as an explicit nil, so a script may leave out a trailing
  // pointer.
  static bool is(lua_State* L, int index) { return lua_islightuserdata(L, index) || lua_isnoneornil(L, index); }
  // The output is written even when the result is false: a full userdata yields its block address
  // here although is() rejects it. Callers must look at the result before using the pointer.
  static bool tryGet(lua_State* L, int index, void*& out) {
    out = lua_touserdata(L, index);
    return is(L, index);
  }
  // Any other type raises a Lua error, and luaL_typeerror does not return. Past that check,
  // whatever is not light userdata is nil or missing and becomes nullptr.
  static void* get(lua_State* L, int index) {
    if (!is(L, index)) luaL_typeerror(L, index, "message pointer");
    return lua_islightuserdata(L, index) ? lua_touserdata(L, index) : nullptr;
  }
};

}  // namespace luavm

namespace shell {

void registerNetClasses() {
  // The strings are what scripts call, so renaming one breaks them. readString is bound under two
  // names that reach the same function. The cast on the last entry selects the form of
  // SetNetworkCallback that takes no arguments.
  luavm::Class<Network>("Network")
      .constant("DllName", Network::DllName)
      .function<&Network::NetMsg_getInstance>("NetMsg_getInstance")
      .function<&Network::NetMsg_createNewMessage>("NetMsg_createNewMessage")
      .function<&Network::NetMsg_sendMsg>("NetMsg_sendMsg")
      .function<&Network::NetMsg_loadMsg>("NetMsg_loadMsg")
      .function<&Network::NetMsg_releaseMsg>("NetMsg_releaseMsg")
      .function<&Network::NetMsg_beginStruct>("NetMsg_beginStruct")
      .function<&Network::NetMsg_endStruct>("NetMsg_endStruct")
      .function<&Network::NetMsg_getCurrentMsgSize>("NetMsg_getCurrentMsgSize")
      .function<&Network::NetMsg_getMsgSize>("NetMsg_getMsgSize")
      .function<&Network::NetMsg_readInt>("NetMsg_readInt")
      .function<&Network::NetMsg_readUInt>("NetMsg_readUInt")
      .function<&Network::NetMsg_readUShort>("NetMsg_readUShort")
      .function<&Network::NetMsg_readShort>("NetMsg_readShort")
      .function<&Network::NetMsg_readFloat>("NetMsg_readFloat")
      .function<&Network::NetMsg_readDouble>("NetMsg_readDouble")
      .function<&Network::NetMsg_readBoolean>("NetMsg_readBoolean")
      .function<&Network::readString>("NetMsg_readString")
      .function<&Network::readString>("readString")
      .function<&Network::NetMsg_writeInt>("NetMsg_writeInt")
      .function<&Network::NetMsg_writeUInt>("NetMsg_writeUInt")
      .function<&Network::NetMsg_writeUShort>("NetMsg_writeUShort")
      .function<&Network::NetMsg_writeShort>("NetMsg_writeShort")
      .function<&Network::NetMsg_writeFloat>("NetMsg_writeFloat")
      .function<&Network::NetMsg_writeDouble>("NetMsg_writeDouble")
      .function<&Network::NetMsg_writeBoolean>("NetMsg_writeBoolean")
      .function<&Network::NetMsg_writeString>("NetMsg_writeString")
      .function<&Network::connectToServer>("connectToServer")
      .function<&Network::CConnectionMgr_reconnectToServer>("CConnectionMgr_reconnectToServer")
      .function<&Network::CConnectionMgr_updateNetMsg>("CConnectionMgr_updateNetMsg")
      .function<&Network::CConnectionMgr_hasPendingMsg>("CConnectionMgr_hasPendingMsg")
      .function<&Network::CConnectionMgr_closeConnection>("CConnectionMgr_closeConnection")
      .function<&Network::CConnectionMgr_initCrypto>("CConnectionMgr_initCrypto")
      .function<static_cast<int32_t (*)()>(&Network::SetNetworkCallback)>("SetNetworkCallback");
}

}  // namespace shell
