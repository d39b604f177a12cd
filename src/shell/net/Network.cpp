#include "shell/net/Network.h"

#include <algorithm>
#include <exception>

#include "networkdll.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"
#include "shell/net/NetworkLibrary.h"

namespace shell {
namespace {

using Ptr = void*;

// The library's entry points, looked up on first use, each typed by the library's own declaration so
// that a changed signature fails to compile here rather than call through a mismatched pointer.
#define ENTRY(variable, function) NetworkEntry<decltype(::function)> variable{#function}
ENTRY(getInstance, NetMsg_getInstance);
ENTRY(createNewMessage, NetMsg_createNewMessage);
ENTRY(sendMsg, NetMsg_sendMsg);
ENTRY(loadMsg, NetMsg_loadMsg);
ENTRY(releaseMsg, NetMsg_releaseMsg);
ENTRY(beginStruct, NetMsg_beginStruct);
ENTRY(endStruct, NetMsg_endStruct);
ENTRY(getCurrentMsgSize, NetMsg_getCurrentMsgSize);
ENTRY(getMsgSize, NetMsg_getMsgSize);
ENTRY(readInt, NetMsg_readInt);
ENTRY(readUInt, NetMsg_readUInt);
ENTRY(readUShort, NetMsg_readUShort);
ENTRY(readShort, NetMsg_readShort);
ENTRY(readFloat, NetMsg_readFloat);
ENTRY(readDouble, NetMsg_readDouble);
ENTRY(readBoolean, NetMsg_readBoolean);
ENTRY(readStringRaw, NetMsg_readString);
ENTRY(writeInt, NetMsg_writeInt);
ENTRY(writeUInt, NetMsg_writeUInt);
ENTRY(writeUShort, NetMsg_writeUShort);
ENTRY(writeShort, NetMsg_writeShort);
ENTRY(writeFloat, NetMsg_writeFloat);
ENTRY(writeDouble, NetMsg_writeDouble);
ENTRY(writeBoolean, NetMsg_writeBoolean);
ENTRY(writeString, NetMsg_writeString);
ENTRY(setNetworkCallback, SetNetworkCallback);
ENTRY(connect, CConnectionMgr_connectToServer);
ENTRY(reconnect, CConnectionMgr_reconnectToServer);
ENTRY(updateNetMsg, CConnectionMgr_updateNetMsg);
ENTRY(hasPendingMsg, CConnectionMgr_hasPendingMsg);
ENTRY(closeConnection, CConnectionMgr_closeConnection);
ENTRY(initCrypto, CConnectionMgr_initCrypto);
#undef ENTRY

// Calls the entry point; a missing library or function gives the result type's zero.
template <class R, class... P, class... A>
R call(NetworkEntry<R(P...)>& entry, A&&... args) {
  auto* fn = entry.get();
  // R() is valid for void too, so one template also serves calls without a result. The caller
  // can't tell this zero from one the library returned.
  if (!fn) return R();
  return fn(std::forward<A>(args)...);
}

}  // namespace

Network::NativeCallback Network::callback = nullptr;
Network::EventSink Network::eventSink = nullptr;

namespace {
// What the boot and Lua installed.
void forgetCallbacks() {
  Network::callback = nullptr;
  Network::eventSink = nullptr;
}
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("net.Network", engine::ProcessState::Stage::Shell, &forgetCallbacks);
}  // namespace

void Network::onNativeEvent(const char* msg, int32_t code, int32_t isReconnect) {
  // Nothing may unwind into the library.
  try {
    // A std::string must not be built from a null pointer, so a null message becomes "". With no
    // sink set, the event is dropped.
    if (eventSink) eventSink(msg ? msg : "", code, isReconnect != 0);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Network.OnNetworkMsg] {0}", e.what());
  }
}

void* Network::NetMsg_getInstance() { return call(getInstance); }
void Network::NetMsg_createNewMessage(void* p) { call(createNewMessage, p); }
void Network::NetMsg_sendMsg(void* p) { call(sendMsg, p); }
void Network::NetMsg_loadMsg(void* p) { call(loadMsg, p); }
void Network::NetMsg_releaseMsg(void* p) { call(releaseMsg, p); }
void Network::NetMsg_beginStruct(void* p) { call(beginStruct, p); }
void Network::NetMsg_endStruct(void* p) { call(endStruct, p); }
int32_t Network::NetMsg_getCurrentMsgSize(void* p) { return call(getCurrentMsgSize, p); }
int32_t Network::NetMsg_getMsgSize(void* p) { return call(getMsgSize, p); }
int32_t Network::NetMsg_readInt(void* p) { return call(readInt, p); }
uint32_t Network::NetMsg_readUInt(void* p) { return call(readUInt, p); }
uint32_t Network::NetMsg_readUShort(void* p) { return call(readUShort, p); }
int32_t Network::NetMsg_readShort(void* p) { return call(readShort, p); }
double Network::NetMsg_readFloat(void* p) { return call(readFloat, p); }
double Network::NetMsg_readDouble(void* p) { return call(readDouble, p); }
bool Network::NetMsg_readBoolean(void* p) { return call(readBoolean, p) != 0; }
const char* Network::NetMsg_readString(void* p, int32_t* size) { return call(readStringRaw, p, size); }
void Network::NetMsg_writeInt(void* p, int32_t v) { call(writeInt, p, v); }
void Network::NetMsg_writeUInt(void* p, uint32_t v) { call(writeUInt, p, v); }
void Network::NetMsg_writeUShort(void* p, uint16_t v) { call(writeUShort, p, v); }
void Network::NetMsg_writeShort(void* p, int16_t v) { call(writeShort, p, v); }
void Network::NetMsg_writeFloat(void* p, float v) { call(writeFloat, p, v); }
void Network::NetMsg_writeDouble(void* p, double v) { call(writeDouble, p, v); }
void Network::NetMsg_writeBoolean(void* p, bool v) { call(writeBoolean, p, v ? 1 : 0); }

void Network::NetMsg_writeString(void* p, const std::string& text, int32_t sz) {
  // A count past the text would make the library read beyond it. A negative one ("up to the first NUL")
  // stays inside it too, since the text ends in a NUL.
  const auto bytes = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  // For a text of 5 bytes, sz 8 is sent as 5, 3 stays 3, and -4 becomes -1. The limit of INT32_MAX
  // above keeps a huge size from turning negative in the cast.
  call(writeString, p, text.c_str(), sz < 0 ? -1 : std::min(sz, bytes));
}

std::string Network::readString(void* msgPtr) {
  // Stays 0 when the entry point is missing; the pointer is then null as well, and the result is
  // "".
  int32_t size = 0;
  const char* bytes = NetMsg_readString(msgPtr, &size);
  if (!bytes || size <= 0) return {};
  // Copied with an explicit length, since the bytes belong to the library and a NUL inside the
  // text must not end it.
  return std::string(bytes, static_cast<size_t>(size));
}

int32_t Network::SetNetworkCallback(NativeCallback cb) { return call(setNetworkCallback, cb); }

int32_t Network::SetNetworkCallback() {
  // A callback already set is kept, so repeated calls install the same pointer.
  if (!callback) callback = &Network::onNativeEvent;
  return SetNetworkCallback(callback);
}

bool Network::connectToServer(const std::string& pAddr, int32_t port, bool needEncrypt, int32_t type, int32_t timeoutms) {
  // Installed first, so that events raised while connecting can reach the sink. With the library
  // missing, the method returns false.
  SetNetworkCallback();
  return call(connect, pAddr.c_str(), port, needEncrypt ? 1 : 0, type, timeoutms) != 0;
}

// Unlike connectToServer, this installs no callback and relies on one installed earlier.
void Network::CConnectionMgr_reconnectToServer(int32_t type, int32_t timeoutMs) { call(reconnect, type, timeoutMs); }
void Network::CConnectionMgr_updateNetMsg(double dt) { call(updateNetMsg, dt); }
bool Network::CConnectionMgr_hasPendingMsg() { return call(hasPendingMsg) != 0; }

void Network::CConnectionMgr_closeConnection() {
  // Looking up an entry point can load the library, so without this test a close might load it
  // just to close nothing.
  if (NetworkLibrary::loaded()) call(closeConnection);
}

// Only a pointer goes across, without a length, so the library can't tell that a seed continues
// after a NUL byte.
void Network::CConnectionMgr_initCrypto(const std::string& seed) { call(initCrypto, seed.c_str()); }

}  // namespace shell
