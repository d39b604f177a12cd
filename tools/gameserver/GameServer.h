#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "gameserver/GameProtocol.h"

namespace gameserver {

// A development game server for the shell's connection protocol, in the clear or over TLS 1.3: login,
// echo, chat rooms, server pushes and heartbeats, and misbehaviour on request for tests. One thread runs
// an epoll loop that serves the connections in turns, each with a bounded share of work.
class GameServer {
 public:
  struct Options {
    std::string host;  // empty: 127.0.0.1 and ::1
    int port = 0;      // 0: a free port
    std::optional<std::string> tlsCertificate, tlsKey;  // PEM files; both or neither
    uint32_t heartbeatMs = 5000;  // told to clients; silence for three intervals ends a connection
    Behaviour behaviour = Behaviour::Normal;
    // What the server holds for all its connections together (output not yet written, partial frames);
    // past it, the connections that hold more than their share of it are dropped.
    size_t maxQueuedBytes = 256u * 1024 * 1024;
  };

  GameServer();
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and serves on a background thread; false with `error` set when it cannot.
  bool start(const Options& options, std::string* error);
  void stop();
  int port() const { return port_; }
  // Connections open now (read from any thread).
  int connections() const { return connections_.load(); }
  // How many connections were accepted since start.
  int accepted() const { return accepted_.load(); }

 private:
  struct Loop;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> accepted_{0};
};

}  // namespace gameserver
