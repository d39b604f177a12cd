#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The static face of the native network library "networkdll": its functions under their own names, and
// the library's event callback routed to the event sink (the boot points it at Game.OnNetworkMsg). The
// message pointer is opaque: the shell passes it back and never looks inside. Main thread only.
class Network {
 public:
  static constexpr const char* DllName = "networkdll";
  // The callback as the library calls it: (msg, code, isReconnect), the bool a 32-bit integer.
  using NativeCallback = void (*)(const char* msg, int32_t code, int32_t isReconnect);
  using EventSink = void (*)(const std::string& msg, int32_t code, bool isReconnect);

  // Created on the first connect and kept for the life of the process.
  static NativeCallback callback;
  static EventSink eventSink;

  static void* NetMsg_getInstance();
  static void NetMsg_createNewMessage(void* netMsgInstance);
  static void NetMsg_sendMsg(void* netMsgInstance);
  static void NetMsg_loadMsg(void* netMsgInstance);
  static void NetMsg_releaseMsg(void* netMsgInstance);
  static void NetMsg_beginStruct(void* netMsgInstance);
  static void NetMsg_endStruct(void* netMsgInstance);
  static int32_t NetMsg_getCurrentMsgSize(void* netMsgInstance);
  static int32_t NetMsg_getMsgSize(void* netMsgInstance);
  static int32_t NetMsg_readInt(void* netMsgInstance);
  static uint32_t NetMsg_readUInt(void* netMsgInstance);
  static uint32_t NetMsg_readUShort(void* netMsgInstance);
  static int32_t NetMsg_readShort(void* netMsgInstance);
  static double NetMsg_readFloat(void* netMsgInstance);
  static double NetMsg_readDouble(void* netMsgInstance);
  static bool NetMsg_readBoolean(void* netMsgInstance);
  // The raw call: the bytes belong to the library; `size` receives their count.
  static const char* NetMsg_readString(void* msgPtr, int32_t* size);
  static void NetMsg_writeInt(void* netMsgInstance, int32_t value);
  static void NetMsg_writeUInt(void* netMsgInstance, uint32_t value);
  static void NetMsg_writeUShort(void* netMsgInstance, uint16_t value);
  static void NetMsg_writeShort(void* netMsgInstance, int16_t value);
  static void NetMsg_writeFloat(void* netMsgInstance, float value);
  static void NetMsg_writeDouble(void* netMsgInstance, double value);
  static void NetMsg_writeBoolean(void* netMsgInstance, bool value);
  // `sz` goes to the library as given, but never past the end of `text`.
  static void NetMsg_writeString(void* netMsgInstance, const std::string& text, int32_t sz);

  // The next value as a text (the bytes as they are), "" for a string of 0 bytes.
  static std::string readString(void* msgPtr);

  static int32_t SetNetworkCallback(NativeCallback cb);
  // Installs the shell's callback, created on its first use (what Lua's SetNetworkCallback does).
  static int32_t SetNetworkCallback();
  // Creates the callback once, installs it, then connects.
  static bool connectToServer(const std::string& pAddr, int32_t port, bool needEncrypt, int32_t type, int32_t timeoutms);
  static void CConnectionMgr_reconnectToServer(int32_t type, int32_t timeoutMs);
  static void CConnectionMgr_updateNetMsg(double dt);
  static bool CConnectionMgr_hasPendingMsg();
  // Accepts no connection at all; with the library never loaded there is nothing to close.
  static void CConnectionMgr_closeConnection();
  static void CConnectionMgr_initCrypto(const std::string& seed);

 private:
  static void onNativeEvent(const char* msg, int32_t code, int32_t isReconnect);
};

}  // namespace shell
