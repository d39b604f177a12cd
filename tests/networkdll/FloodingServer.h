#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "wire/Frame.h"

namespace testsupport {

// A hostile server on loopback for one client: it answers the hello, waits for the client's first
// frame after it, then writes `burst` over and over (up to `repeats` times, for at most `seconds`) and
// never reads again, as a peer flooding the connection would.
class FloodingServer {
 public:
  FloodingServer(std::vector<uint8_t> burst, long repeats, double seconds = 20)
      : burst_(std::move(burst)), repeats_(repeats), seconds_(seconds) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FloodingServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // Bursts written whole so far.
  long written() const { return written_.load(); }
  // Whether it stopped writing (done, out of time, or the client went).
  bool finished() const { return finished_.load(); }

 private:
  void serve() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0 || stop_) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const auto hello = netwire::serverHello(0);
    uint8_t got[64];
    size_t have = 0;
    // The client's hello (11 bytes) and the header of its next frame.
    while (have < 15 && !stop_) {
      pollfd r{fd, POLLIN, 0};
      if (::poll(&r, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd, got + have, sizeof got - have, 0);
      if (n <= 0) break;
      if (have < 11 && have + static_cast<size_t>(n) >= 11) ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
      have += static_cast<size_t>(n);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
    for (long i = 0; i < repeats_ && !stop_ && std::chrono::steady_clock::now() < end; ++i) {
      size_t sent = 0;
      while (sent < burst_.size() && !stop_) {
        pollfd w{fd, POLLOUT, 0};
        if (::poll(&w, 1, 100) <= 0) continue;
        const ssize_t n = ::send(fd, burst_.data() + sent, burst_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) {
          finished_ = true;
          return (void)::close(fd);
        }
        if (n > 0) sent += static_cast<size_t>(n);
      }
      ++written_;
    }
    finished_ = true;
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::close(fd);
  }

  std::vector<uint8_t> burst_;
  long repeats_;
  double seconds_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<long> written_{0};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace testsupport
