// Messages per second of the network library in a request/response loop with the game server on
// loopback, against a plain socket echo of the same bytes measured in the same run; then the game server
// holding 1,000 concurrent clients.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/GameServer.h"
#include "networkdll/SelfSignedCertificate.h"
#include "networkdll.h"
#include "support/TempDir.h"
#include "wire/Frame.h"
#include "wire/Message.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Returns a connected loopback socket, or -1 with nothing left open when the connection fails.
// TCP_NODELAY lets each small request leave at once; otherwise the kernel could hold one back
// until earlier data is acknowledged, and that delay would enter the measured rate.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Loops because send may accept only part of the buffer: if 50 of 80 bytes go out, the next pass
// sends the remaining 30. MSG_NOSIGNAL turns a closed peer into a false return instead of a
// SIGPIPE that would end the process.
bool sendAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// TCP keeps no message boundaries, so a reply may arrive in pieces; this reads until exactly
// `size` bytes are there. A peer that closes early makes recv return 0 and hence gives false, with
// the buffer perhaps partly filled.
bool receiveAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// The rival: a thread per connection that writes back whatever it reads, and a blocking client.
class PlainEcho {
 public:
  // The port is left at 0, so the kernel picks a free one and getsockname reads it back. Listening
  // starts before the thread does, so a client may connect before accept is reached. The thread
  // serves a single connection and ends when that one closes.
  PlainEcho() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      uint8_t buffer[64 * 1024];
      for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0 || !sendAll(fd, buffer, static_cast<size_t>(got))) break;
      }
      ::close(fd);
    });
  }
  // Waits for the echo thread, which ends after a client has connected and closed its socket, so
  // the client must be finished first. The listener is closed after the join because the thread's
  // accept uses it.
  ~PlainEcho() {
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1, port_ = 0;
  std::thread thread_;
};

// The request the library sends: the echo command and a 64-byte text, as a whole frame.
std::vector<uint8_t> requestFrame(const std::string& text) {
  netwire::MessageWriter writer;
  writer.writeInt32(static_cast<int32_t>(gameserver::Command::Echo));
  writer.writeString(text);
  auto frame = writer.finish();
  return {frame.begin(), frame.end()};
}

// Request/response round trips per second of `frame` over a blocking socket; closes it; 0 on a failure.
double roundTripRate(int fd, const std::vector<uint8_t>& frame, double seconds) {
  std::vector<uint8_t> reply(frame.size());
  long count = 0;
  const auto start = Clock::now();
  while (since(start) < seconds) {
    // Reads the clock once per 100 trips to keep its cost small. A turn can therefore overrun
    // `seconds`, which is why the rate divides by the time really elapsed: 2,000 trips in 0.5 s
    // give 4,000.
    for (int i = 0; i < 100; ++i) {
      if (!sendAll(fd, frame.data(), frame.size()) || !receiveAll(fd, reply.data(), reply.size())) {
        ::close(fd);
        return 0;
      }
      ++count;
    }
  }
  const double rate = count / since(start);
  ::close(fd);
  return rate;
}

// roundTripRate closes the client socket before it returns, which ends the echo thread and lets
// the destructor of `echo` join it.
double plainEchoRate(const std::vector<uint8_t>& frame, double seconds) {
  PlainEcho echo;
  return roundTripRate(connectTo(echo.port()), frame, seconds);
}

// A blocking client speaking the protocol to the game server: the server's share of the round trip.
double rawClientRate(int port, const std::vector<uint8_t>& frame, double seconds) {
  const int fd = connectTo(port);
  const auto hello = netwire::clientHello();
  // The server's hello must be read in full before the timing starts; bytes left in the stream
  // would be taken for the start of the first reply.
  uint8_t serverHello[15];
  if (fd < 0 || !sendAll(fd, hello.data(), hello.size()) || !receiveAll(fd, serverHello, sizeof serverHello)) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  return roundTripRate(fd, frame, seconds);
}

int connectedEvents = 0;
void onEvent(const char*, int32_t code, networkdll_bool) {
  if (code == NETWORKDLL_CONNECTED) ++connectedEvents;
}

double libraryRate(int port, const std::string& text, bool tls, double seconds) {
  SetNetworkCallback(&onEvent);
  // Cleared before connecting, so that an event counted in the previous turn cannot pass for this
  // connection's. The loop below then polls until the callback has reported the connection, for
  // five seconds at most.
  connectedEvents = 0;
  if (!CConnectionMgr_connectToServer("127.0.0.1", port, tls, NETWORKDLL_IPV4, 5000)) return 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (connectedEvents == 0 && Clock::now() < deadline) CConnectionMgr_updateNetMsg(0);
  if (connectedEvents == 0) return 0;
  void* msg = NetMsg_getInstance();
  long count = 0;
  const auto start = Clock::now();
  while (since(start) < seconds) {
    for (int i = 0; i < 100; ++i) {
      NetMsg_createNewMessage(msg);
      NetMsg_writeInt(msg, static_cast<int32_t>(gameserver::Command::Echo));
      NetMsg_writeString(msg, text.data(), static_cast<int32_t>(text.size()));
      NetMsg_sendMsg(msg);
      // A game's frame loop gives the processor up between updates; so does this loop, between polls.
      while (!CConnectionMgr_hasPendingMsg()) {
        CConnectionMgr_updateNetMsg(0);
        std::this_thread::yield();
      }
      // The reply is read in order: first an integer, which is skipped, then the text, of which
      // only the length is checked. A wrong length makes the whole turn count as 0.
      NetMsg_loadMsg(msg);
      NetMsg_readInt(msg);
      int32_t size = 0;
      NetMsg_readString(msg, &size);
      if (size != static_cast<int32_t>(text.size())) return 0;
      NetMsg_releaseMsg(msg);
      ++count;
    }
  }
  const double rate = count / since(start);
  CConnectionMgr_closeConnection();
  return rate;
}

// 1,000 raw clients speak the protocol at once: hello, then rounds of one echo each.
void concurrentClients(int port, int clients, int rounds, gameserver::GameServer& server) {
  const auto start = Clock::now();
  std::vector<int> fds;
  const auto hello = netwire::clientHello();
  for (int i = 0; i < clients; ++i) {
    const int fd = connectTo(port);
    if (fd < 0 || !sendAll(fd, hello.data(), hello.size())) {
      std::printf("concurrent: client %d could not connect: %s\n", i, std::strerror(errno));
      for (int f : fds) ::close(f);
      return;
    }
    fds.push_back(fd);
  }
  // The hellos are collected only after every client has connected and sent its own, so all the
  // connections are open together when the server's count is taken.
  uint8_t serverHello[15];
  for (int fd : fds)
    if (!receiveAll(fd, serverHello, sizeof serverHello)) return (void)std::printf("concurrent: a hello is missing\n");
  const double connectSeconds = since(start);
  const int held = server.connections();

  const auto frame = requestFrame(std::string(64, 'c'));
  std::vector<uint8_t> reply(frame.size());
  const auto roundsStart = Clock::now();
  // Each round sends on every socket before it reads a reply, so requests from many clients can be
  // waiting at the server at once. With 1,000 clients and 10 rounds, 10,000 messages in 0.5 s are
  // reported as 20,000 messages/s.
  for (int round = 0; round < rounds; ++round) {
    for (int fd : fds) sendAll(fd, frame.data(), frame.size());
    for (int fd : fds)
      if (!receiveAll(fd, reply.data(), reply.size())) return (void)std::printf("concurrent: a reply is missing\n");
  }
  const double roundSeconds = since(roundsStart);
  std::printf("concurrent: %d clients connected and greeted in %.3f s; the server held %d connections\n", clients,
              connectSeconds, held);
  std::printf("concurrent: %d rounds of one echo per client: %.0f messages/s\n", rounds,
              static_cast<double>(clients) * rounds / roundSeconds);
  for (int fd : fds) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int clients = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--clients") == 0) clients = std::atoi(argv[i + 1]);
  }
  // Each client and its server side take a descriptor.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // Raises the soft limit to the hard one, as far as an unprivileged process may go: 1,000 clients
  // need 2,000 descriptors, since both ends live in this process.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  gameserver::GameServer server;
  std::string error;
  if (!server.start(gameserver::GameServer::Options(), &error)) {
    std::fprintf(stderr, "cannot start the game server: %s\n", error.c_str());
    return 1;
  }
  const std::string text(64, 'x');
  const auto frame = requestFrame(text);
  std::printf("request/response over loopback, %zu-byte frames, best of 5 turns in %.1f s each\n", frame.size(), seconds);
  // The machine may be busy: the three alternate, and each keeps its best of five turns.
  double plain = 0, library = 0, raw = 0;
  for (int turn = 0; turn < 5; ++turn) {
    // With the default of 2 s, each contender gets five turns of 0.4 s.
    plain = std::max(plain, plainEchoRate(frame, seconds / 5));
    library = std::max(library, libraryRate(server.port(), text, false, seconds / 5));
    raw = std::max(raw, rawClientRate(server.port(), frame, seconds / 5));
  }
  std::printf("  plain socket echo:           %9.0f messages/s\n", plain);
  std::printf("  networkdll and game server:  %9.0f messages/s\n", library);
  std::printf("  blocking client, game server: %8.0f messages/s\n", raw);
  std::printf("  ratio: %.2f (library / plain echo)\n", plain > 0 ? library / plain : 0.0);
  {
    // Declared first and so destroyed last: the folder with the certificate outlives the server
    // that is given its files.
    testsupport::TempDir dir;
    testsupport::SelfSignedCertificate certificate(dir.path());
    gameserver::GameServer tlsServer;
    gameserver::GameServer::Options options;
    options.tlsCertificate = certificate.certificateFile;
    options.tlsKey = certificate.keyFile;
    if (tlsServer.start(options, &error)) {
      CConnectionMgr_initCrypto(("sha256//" + certificate.pin).c_str());
      double tls = 0;
      for (int turn = 0; turn < 5; ++turn) tls = std::max(tls, libraryRate(tlsServer.port(), text, true, seconds / 5));
      std::printf("  networkdll over TLS 1.3:     %9.0f messages/s\n", tls);
    }
  }
  concurrentClients(server.port(), clients, 10, server);
  // Of the measured rates, only the plain echo and the library without TLS decide the exit code; a
  // rate of 0 from the TLS run or the blocking client does not change it.
  return library > 0 && plain > 0 ? 0 : 1;
}
