#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace updatebench {

// A TCP proxy on a free loopback port in front of another loopback port, which holds every burst of bytes
// that a client sends (an HTTP request) for a fixed delay before passing it on, and the first request of
// each connection once more for the connection's own handshake. Replies pass at once. So each request
// costs the delay, as a round trip of that length to a distant server would, for every client alike;
// transfer speed stays that of loopback. One thread per connection.
class DelayProxy {
 public:
  DelayProxy(int upstreamPort, std::chrono::milliseconds delay);
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  int port() const { return port_; }

 private:
  void acceptLoop();
  void relay(int client);

  int upstreamPort_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace updatebench
