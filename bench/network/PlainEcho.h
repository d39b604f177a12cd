#pragma once

#include <sys/epoll.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "Sockets.h"

namespace netbench {

// The rival server: writes back whatever one client sends, from an epoll loop on a thread of its own, as
// the game server serves its connections.
class PlainEcho {
 public:
  PlainEcho() {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~PlainEcho() {
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
    std::vector<uint8_t> buffer(256 * 1024);
    for (;;) {
      epoll_event ready{};
      if (::epoll_wait(epoll, &ready, 1, 1000) < 0) break;
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got < 0 && errno == EAGAIN) continue;
      if (got <= 0 || !sendAll(fd, buffer.data(), static_cast<size_t>(got))) break;
    }
    ::close(epoll);
    ::close(fd);
  }

  int listener_ = -1, port_ = 0;
  std::thread thread_;
};

}  // namespace netbench
