// The C entry points: each checks that it was given the message object and forwards.
#include <cstring>
#include <string_view>

#include "networkdll.h"
#include "src/ConnectionMgr.h"
#include "src/NetMsg.h"

using networkdll::ConnectionMgr;
using networkdll::NetMsg;
using netwire::MessageReader;

namespace {

// Any other pointer is refused without being looked at.
NetMsg* msgOf(void* pointer) { return pointer == &NetMsg::instance() ? static_cast<NetMsg*>(pointer) : nullptr; }

// Common path of the read functions. A refused pointer gives the zero value of T without an event:
// 0, 0.0 or an empty view. Otherwise NetMsg::read() runs the reader call and reports any reader
// error under the function's name. The cast widens narrow results to the C return type.
template <class T, class Read>
T readWith(void* pointer, const char* function, Read&& read) {
  NetMsg* msg = msgOf(pointer);
  return msg ? static_cast<T>(msg->read(function, read)) : T{};
}

}  // namespace

extern "C" {

// This is the only pointer the other NetMsg functions accept; with a different one they do nothing
// or return zero.
void* NetMsg_getInstance(void) { return &NetMsg::instance(); }

void NetMsg_createNewMessage(void* p) {
  if (NetMsg* m = msgOf(p)) m->createNewMessage();
}
void NetMsg_sendMsg(void* p) {
  if (NetMsg* m = msgOf(p)) m->sendMsg();
}
void NetMsg_loadMsg(void* p) {
  if (NetMsg* m = msgOf(p)) m->loadMsg();
}
void NetMsg_releaseMsg(void* p) {
  if (NetMsg* m = msgOf(p)) m->releaseMsg();
}
void NetMsg_beginStruct(void* p) {
  if (NetMsg* m = msgOf(p)) m->beginStruct();
}
void NetMsg_endStruct(void* p) {
  if (NetMsg* m = msgOf(p)) m->endStruct();
}
// Size of the values written so far to the outgoing message, whereas NetMsg_getMsgSize below is
// about the loaded one.
int32_t NetMsg_getCurrentMsgSize(void* p) {
  NetMsg* m = msgOf(p);
  return m ? m->currentMsgSize() : 0;
}
int32_t NetMsg_getMsgSize(void* p) {
  NetMsg* m = msgOf(p);
  return m ? m->msgSize() : 0;
}

int32_t NetMsg_readInt(void* p) {
  return readWith<int32_t>(p, "NetMsg_readInt", [](MessageReader& r) { return r.readInt32(); });
}
uint32_t NetMsg_readUInt(void* p) {
  return readWith<uint32_t>(p, "NetMsg_readUInt", [](MessageReader& r) { return r.readUInt32(); });
}
// The value is read as 16 bits and widened to 32 for the caller. It must match what was written:
// NetMsg_readUInt is a different read.
uint32_t NetMsg_readUShort(void* p) {
  return readWith<uint32_t>(p, "NetMsg_readUShort", [](MessageReader& r) { return r.readUInt16(); });
}
int32_t NetMsg_readShort(void* p) {
  return readWith<int32_t>(p, "NetMsg_readShort", [](MessageReader& r) { return r.readInt16(); });
}
// Reads a float and returns it as a double, which holds every float value exactly.
double NetMsg_readFloat(void* p) {
  return readWith<double>(p, "NetMsg_readFloat", [](MessageReader& r) { return r.readFloat(); });
}
double NetMsg_readDouble(void* p) {
  return readWith<double>(p, "NetMsg_readDouble", [](MessageReader& r) { return r.readDouble(); });
}
networkdll_bool NetMsg_readBoolean(void* p) {
  return readWith<networkdll_bool>(p, "NetMsg_readBoolean", [](MessageReader& r) { return r.readBool() ? 1 : 0; });
}

// The bytes stay valid until the next loadMsg or releaseMsg.
const char* NetMsg_readString(void* p, int32_t* size) {
  // The view points at the text without copying it and promises no terminating NUL, so callers
  // should go by the size.
  std::string_view text = readWith<std::string_view>(p, "NetMsg_readString", [](MessageReader& r) { return r.readString(); });
  if (size) *size = static_cast<int32_t>(text.size());
  // A default view has a null data pointer, as after a refused message object. The caller then
  // gets an empty string and size 0, never null.
  return text.data() ? text.data() : "";
}

// The write functions go straight to the writer and, unlike the reads, queue no event. A refused
// pointer drops the value silently.
void NetMsg_writeInt(void* p, int32_t v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeInt32(v);
}
void NetMsg_writeUInt(void* p, uint32_t v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeUInt32(v);
}
void NetMsg_writeUShort(void* p, uint16_t v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeUInt16(v);
}
void NetMsg_writeShort(void* p, int16_t v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeInt16(v);
}
void NetMsg_writeFloat(void* p, float v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeFloat(v);
}
void NetMsg_writeDouble(void* p, double v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeDouble(v);
}
// Any non-zero value is written as true.
void NetMsg_writeBoolean(void* p, networkdll_bool v) {
  if (NetMsg* m = msgOf(p)) m->writer().writeBool(v != 0);
}
// `sz` counts bytes; a negative one means "up to the NUL".
void NetMsg_writeString(void* p, const char* text, int32_t sz) {
  NetMsg* m = msgOf(p);
  if (!m) return;
  // The size must become 0 along with the text, since strlen would otherwise run or a given size
  // would read past the empty string. With "abc", a size of -1 writes 3 bytes and a size of 2
  // writes "ab".
  if (!text) text = "", sz = 0;
  m->writer().writeString(std::string_view(text, sz < 0 ? std::strlen(text) : static_cast<size_t>(sz)));
}

// Replaces the previous callback; null turns delivery off, and events that come up meanwhile are
// discarded by update().
int32_t SetNetworkCallback(NetworkCallback callback) {
  ConnectionMgr::instance().setCallback(callback);
  return 1;
}
// A result of 1 says only that the attempt has begun. Whether it succeeded is told to the callback
// during later updates.
networkdll_bool CConnectionMgr_connectToServer(const char* pAddr, int32_t port, networkdll_bool needEncrypt, int32_t type,
                                               int32_t timeoutMs) {
  return ConnectionMgr::instance().connect(pAddr, port, needEncrypt != 0, type, timeoutMs) ? 1 : 0;
}
void CConnectionMgr_reconnectToServer(int32_t type, int32_t timeoutMs) { ConnectionMgr::instance().reconnect(type, timeoutMs); }
// Has to be called regularly, with the elapsed time in seconds: connecting, receiving, heartbeats
// and callbacks all depend on it.
void CConnectionMgr_updateNetMsg(double dt) { ConnectionMgr::instance().update(dt); }
// Messages enter the queue only during an update, so several may be waiting after one; load them
// until this returns 0.
networkdll_bool CConnectionMgr_hasPendingMsg(void) { return ConnectionMgr::instance().hasPendingMsg() ? 1 : 0; }
void CConnectionMgr_closeConnection(void) { ConnectionMgr::instance().close(); }
void CConnectionMgr_initCrypto(const char* seed) { ConnectionMgr::instance().initCrypto(seed); }

}  // extern "C"
