#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "networkdll.h"
#include "src/Resolver.h"
#include "src/Trust.h"
#include "wire/Frame.h"
#include "wire/Stream.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace networkdll {

// The one connection to the game server. All I/O happens inside update(), on the caller's thread, and so
// does every callback; only name lookups run elsewhere.
class ConnectionMgr {
 public:
  // Received messages waiting to be loaded stop the reading (the server waits in TCP) past this much
  // memory, each message counted with what holding it costs besides its values.
  static constexpr size_t kMaxQueuedBytes = 32u * 1024 * 1024;
  static constexpr size_t kQueuedMessageCost = 64;
  // Frames waiting to be written, messages and pongs alike; a message that does not fit is refused, and a
  // pong that does not fit ends the connection (the server asks for answers it does not read).
  static constexpr size_t kMaxSendBytes = 32u * 1024 * 1024;
  // The work of one update: what is left waits for the next one, in the socket or the frame buffer.
  static constexpr size_t kMaxReadPerUpdate = 4u * 1024 * 1024;
  static constexpr int kMaxFramesPerUpdate = 4096;
  static constexpr int kDefaultTimeoutMs = 10000;
  // No byte from the server for this many heartbeat intervals ends the connection.
  static constexpr int kHeartbeatsMissed = 3;

  static ConnectionMgr& instance();

  void setCallback(NetworkCallback callback) { callback_ = callback; }
  bool connect(const char* address, int32_t port, bool encrypt, int32_t type, int32_t timeoutMs);
  void reconnect(int32_t type, int32_t timeoutMs);
  void update(double dt);
  bool hasPendingMsg() const { return !received_.empty(); }
  void close();
  // A connect in progress keeps the trust it started with.
  void initCrypto(const char* seed);

  // A whole message frame to send; false (with an event) when it was refused.
  bool send(std::span<const uint8_t> frame);
  // The values of the oldest received message, if any.
  std::optional<std::vector<uint8_t>> takeMessage();
  // Queues an event for the next update.
  void report(int32_t code, std::string text);

 private:
  enum class State { Idle, Resolving, Connecting, Handshaking, Greeting, Connected };
  using Clock = std::chrono::steady_clock;
  struct Event {
    std::string text;
    int32_t code;
    bool reconnect;
  };

  bool start(int32_t type, int32_t timeoutMs);
  void useAddresses();
  void tryNextAddress();
  void checkConnect();
  void startSession();
  void greet();
  void handshake();
  void transfer();
  void readAvailable();
  // Handles the whole frames buffered, within `frames`; false once the connection ended.
  bool handleBuffered(int& frames);
  bool handleFrame(std::span<const uint8_t> body);
  void queueControl(netwire::FrameKind kind);
  void flush();
  void heartbeat(double dt);
  void fail(int32_t code, const std::string& text);
  // The socket closed or broke.
  void lost(const netwire::Io& io);
  void drop();
  void deliver();
  std::string target() const;

  NetworkCallback callback_ = nullptr;
  std::shared_ptr<Trust> trust_ = std::make_shared<Trust>();

  // The server of the last connect, for reconnect().
  std::string host_;
  int32_t port_ = 0;
  bool encrypt_ = false;
  bool reconnecting_ = false;

  State state_ = State::Idle;
  Clock::time_point deadline_{};
  int32_t timeoutMs_ = 0;
  std::optional<Resolver> resolver_;
  std::vector<Resolver::Address> addresses_;
  size_t nextAddress_ = 0;
  int pendingFd_ = -1;
  std::string lastConnectError_;
  std::shared_ptr<Trust> attemptTrust_;  // the trust of this attempt, whatever initCrypto did since
  SSL_CTX* tlsContext_ = nullptr;        // attemptTrust_'s
  std::unique_ptr<netwire::Stream> stream_;

  netwire::FrameDecoder decoder_;
  std::deque<std::vector<uint8_t>> received_;
  size_t receivedBytes_ = 0;
  std::vector<uint8_t> sending_;
  size_t sendingFrom_ = 0;

  uint32_t heartbeatMs_ = 0;
  double sinceReceived_ = 0, sinceSent_ = 0;

  std::deque<Event> events_;
  bool delivering_ = false;
  bool updating_ = false;
};

}  // namespace networkdll
