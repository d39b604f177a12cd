/* networkdll: the client side of the game server connection, as a C library loaded by name.
 * Every function is called on one thread (the game's main thread); the event callback is made only from
 * within CConnectionMgr_updateNetMsg on that thread. docs/network-protocol.md describes the wire format,
 * the event codes and every argument's meaning. */
#ifndef NETWORKDLL_H
#define NETWORKDLL_H

#include <stdint.h>

#if defined(_WIN32)
#define NETWORKDLL_API __declspec(dllexport)
#else
#define NETWORKDLL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Booleans are 32-bit integers: 0 false, anything else true. */
typedef int32_t networkdll_bool;

/* Event codes passed to the callback. */
enum {
  NETWORKDLL_CONNECTED = 0,
  NETWORKDLL_CONNECT_FAILED = 1,
  NETWORKDLL_CONNECT_TIMEOUT = 2,
  NETWORKDLL_DISCONNECTED = 3,
  NETWORKDLL_PROTOCOL_ERROR = 4,
  NETWORKDLL_TLS_FAILED = 5,
  NETWORKDLL_HEARTBEAT_TIMEOUT = 6,
  NETWORKDLL_SEND_REJECTED = 7,
  NETWORKDLL_MISUSE = 8
};

/* Address families for `type`. */
enum { NETWORKDLL_ANY_FAMILY = 0, NETWORKDLL_IPV4 = 1, NETWORKDLL_IPV6 = 2 };

typedef void (*NetworkCallback)(const char* msg, int32_t code, networkdll_bool isReconnect);

NETWORKDLL_API void* NetMsg_getInstance(void);
NETWORKDLL_API void NetMsg_createNewMessage(void* netMsgInstance);
NETWORKDLL_API void NetMsg_sendMsg(void* netMsgInstance);
NETWORKDLL_API void NetMsg_loadMsg(void* netMsgInstance);
NETWORKDLL_API void NetMsg_releaseMsg(void* netMsgInstance);
NETWORKDLL_API void NetMsg_beginStruct(void* netMsgInstance);
NETWORKDLL_API void NetMsg_endStruct(void* netMsgInstance);
NETWORKDLL_API int32_t NetMsg_getCurrentMsgSize(void* netMsgInstance);
NETWORKDLL_API int32_t NetMsg_getMsgSize(void* netMsgInstance);
NETWORKDLL_API int32_t NetMsg_readInt(void* netMsgInstance);
NETWORKDLL_API uint32_t NetMsg_readUInt(void* netMsgInstance);
NETWORKDLL_API uint32_t NetMsg_readUShort(void* netMsgInstance);
NETWORKDLL_API int32_t NetMsg_readShort(void* netMsgInstance);
NETWORKDLL_API double NetMsg_readFloat(void* netMsgInstance);
NETWORKDLL_API double NetMsg_readDouble(void* netMsgInstance);
NETWORKDLL_API networkdll_bool NetMsg_readBoolean(void* netMsgInstance);
NETWORKDLL_API const char* NetMsg_readString(void* msgPtr, int32_t* size);
NETWORKDLL_API void NetMsg_writeInt(void* netMsgInstance, int32_t value);
NETWORKDLL_API void NetMsg_writeUInt(void* netMsgInstance, uint32_t value);
NETWORKDLL_API void NetMsg_writeUShort(void* netMsgInstance, uint16_t value);
NETWORKDLL_API void NetMsg_writeShort(void* netMsgInstance, int16_t value);
NETWORKDLL_API void NetMsg_writeFloat(void* netMsgInstance, float value);
NETWORKDLL_API void NetMsg_writeDouble(void* netMsgInstance, double value);
NETWORKDLL_API void NetMsg_writeBoolean(void* netMsgInstance, networkdll_bool value);
NETWORKDLL_API void NetMsg_writeString(void* netMsgInstance, const char* text, int32_t sz);

NETWORKDLL_API int32_t SetNetworkCallback(NetworkCallback callback);
NETWORKDLL_API networkdll_bool CConnectionMgr_connectToServer(const char* pAddr, int32_t port, networkdll_bool needEncrypt,
                                                              int32_t type, int32_t timeoutMs);
NETWORKDLL_API void CConnectionMgr_reconnectToServer(int32_t type, int32_t timeoutMs);
NETWORKDLL_API void CConnectionMgr_updateNetMsg(double dt);
NETWORKDLL_API networkdll_bool CConnectionMgr_hasPendingMsg(void);
NETWORKDLL_API void CConnectionMgr_closeConnection(void);
NETWORKDLL_API void CConnectionMgr_initCrypto(const char* seed);

#ifdef __cplusplus
}
#endif

#endif
