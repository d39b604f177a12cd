/*
 * Relays TCP connections from a loopback port chosen by the kernel to another loopback port,
 * delaying what the client sends. The constructor listens and then starts the accept thread, which
 * gives each client a thread of its own running relay. That thread connects upstream and copies
 * bytes both ways until either end closes or fails. All the loops watch one atomic stop flag,
 * waking from poll at least every 200 ms to check it; the destructor sets it and joins the
 * threads.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace updatebench {
namespace {

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool sendAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the process.
    ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= sent;
  }
  return true;
}

}  // namespace

DelayProxy::DelayProxy(int upstreamPort, std::chrono::milliseconds delay) : upstreamPort_(upstreamPort), delay_(delay) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left 0, so bind picks a free one and getsockname reads it back.
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 512) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the delaying proxy cannot listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

DelayProxy::~DelayProxy() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  // The acceptor must finish first: after that no thread can be added to connections_ while it is
  // being joined.
  acceptor_.join();
  std::lock_guard lock(mutex_);
  for (auto& connection : connections_) connection.join();
}

void DelayProxy::acceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 200) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] { relay(client); });
  }
}

void DelayProxy::relay(int client) {
  // The connection's own round trip.
  std::this_thread::sleep_for(delay_);
  // The first request thus waits twice, once before this connect and once after it is read: 40 ms
  // for a 20 ms delay.
  int server = connectTo(upstreamPort_);
  if (server < 0) {
    ::close(client);
    return;
  }
  std::vector<char> buffer(256 * 1024);
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  while (!stopping_) {
    if (::poll(ends, 2, 200) < 0) break;
    // Hang-ups and errors also go to recv, whose result of 0 or less ends the relay.
    if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
      if (got <= 0) break;
      std::this_thread::sleep_for(delay_);  // the request travels to the distant server
      if (!sendAll(server, buffer.data(), got)) break;
    }
    if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::recv(server, buffer.data(), buffer.size(), 0);
      if (got <= 0) break;
      if (!sendAll(client, buffer.data(), got)) break;
    }
  }
  ::close(client);
  ::close(server);
}

}  // namespace updatebench
