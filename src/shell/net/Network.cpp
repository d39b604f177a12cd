/*
 * Wraps functions of the native network library in static methods and carries the library's events
 * back to the shell. A method passes its arguments through call, which looks up the entry point
 * and returns zero when it is absent, so a missing library makes writes do nothing and reads give
 * 0, false or null. Events come the other way, through onNativeEvent to eventSink. connectToServer
 * installs that callback before it connects.
 */
#include "shell/net/Network.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Debug.h"
#include "shell/net/NetworkLibrary.h"

namespace shell {
namespace {

using Ptr = void*;

// The library's entry points, looked up on first use.
NetworkEntry<Ptr()> getInstance{"NetMsg_getInstance"};
// These signatures are not checked against the library when the shell is built, and a misspelt
// name shows only at run time, as a call that does nothing.
NetworkEntry<void(Ptr)> createNewMessage{"NetMsg_createNewMessage"};
NetworkEntry<void(Ptr)> sendMsg{"NetMsg_sendMsg"};
NetworkEntry<void(Ptr)> loadMsg{"NetMsg_loadMsg"};
NetworkEntry<void(Ptr)> releaseMsg{"NetMsg_releaseMsg"};
NetworkEntry<void(Ptr)> beginStruct{"NetMsg_beginStruct"};
NetworkEntry<void(Ptr)> endStruct{"NetMsg_endStruct"};
NetworkEntry<int32_t(Ptr)> getCurrentMsgSize{"NetMsg_getCurrentMsgSize"};
NetworkEntry<int32_t(Ptr)> getMsgSize{"NetMsg_getMsgSize"};
NetworkEntry<int32_t(Ptr)> readInt{"NetMsg_readInt"};
NetworkEntry<uint32_t(Ptr)> readUInt{"NetMsg_readUInt"};
NetworkEntry<uint32_t(Ptr)> readUShort{"NetMsg_readUShort"};
NetworkEntry<int32_t(Ptr)> readShort{"NetMsg_readShort"};
NetworkEntry<double(Ptr)> readFloat{"NetMsg_readFloat"};
NetworkEntry<double(Ptr)> readDouble{"NetMsg_readDouble"};
// Booleans cross as 32-bit integers in both directions; the wrappers below convert them, taking
// any non-zero value as true.
NetworkEntry<int32_t(Ptr)> readBoolean{"NetMsg_readBoolean"};
NetworkEntry<const char*(Ptr, int32_t*)> readStringRaw{"NetMsg_readString"};
NetworkEntry<void(Ptr, int32_t)> writeInt{"NetMsg_writeInt"};
NetworkEntry<void(Ptr, uint32_t)> writeUInt{"NetMsg_writeUInt"};
NetworkEntry<void(Ptr, uint16_t)> writeUShort{"NetMsg_writeUShort"};
NetworkEntry<void(Ptr, int16_t)> writeShort{"NetMsg_writeShort"};
NetworkEntry<void(Ptr, float)> writeFloat{"NetMsg_writeFloat"};
NetworkEntry<void(Ptr, double)> writeDouble{"NetMsg_writeDouble"};
NetworkEntry<void(Ptr, int32_t)> writeBoolean{"NetMsg_writeBoolean"};
NetworkEntry<void(Ptr, const char*, int32_t)> writeString{"NetMsg_writeString"};
NetworkEntry<int32_t(Network::NativeCallback)> setNetworkCallback{"SetNetworkCallback"};
NetworkEntry<int32_t(const char*, int32_t, int32_t, int32_t, int32_t)> connect{"CConnectionMgr_connectToServer"};
NetworkEntry<void(int32_t, int32_t)> reconnect{"CConnectionMgr_reconnectToServer"};
NetworkEntry<void(double)> updateNetMsg{"CConnectionMgr_updateNetMsg"};
NetworkEntry<int32_t()> hasPendingMsg{"CConnectionMgr_hasPendingMsg"};
NetworkEntry<void()> closeConnection{"CConnectionMgr_closeConnection"};
NetworkEntry<void(const char*)> initCrypto{"CConnectionMgr_initCrypto"};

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
