// The network library against rivals that do the same work the same way, side by side in one run, on
// loopback: request/response rates and bulk throughput, in the clear and over TLS; how many updates one
// large message takes; what a flooding server costs one update and the process's memory; then the game
// server holding 1,000 clients, and the echo latency of one client while 1,000 members get broadcasts.
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "PlainEcho.h"
#include "Sockets.h"
#include "gameserver/GameServer.h"
#include "networkdll.h"
#include "networkdll/FloodingServer.h"
#include "networkdll/SelfSignedCertificate.h"
#include "support/TempDir.h"
#include "wire/Frame.h"
#include "wire/Message.h"

namespace {

using namespace netbench;

// Measures each contender with a blocking or polling client loop on the main thread, against
// servers running in the same process. Requests are built once as whole frames and resent, so the
// raw clients spend their time on the socket and not on encoding. Pipe carries the rivals, the
// library functions carry networkdll through its global connection, and contest alternates them. A
// failed connection or exchange shows as a rate of 0 instead of ending the run. The flood, the
// crowd of clients and the broadcast room follow, one after another, so that they don't disturb
// each other's figures.
std::vector<uint8_t> requestFrame(gameserver::Command command, const std::string& text) {
  netwire::MessageWriter writer;
  // The command comes first and the text second; libraryEcho writes, and libraryRate reads back,
  // the same order.
  writer.writeInt32(static_cast<int32_t>(command));
  writer.writeString(text);
  auto frame = writer.finish();
  return {frame.begin(), frame.end()};
}

// A blocking socket to the game server past the hellos, or -1.
int greeted(int port) {
  const int fd = connectTo(port);
  const auto hello = netwire::clientHello();
  // The server's hello must be read in full here, or its 15 bytes would be taken for the start of
  // the first reply.
  uint8_t serverHello[15];
  if (fd >= 0 && sendAll(fd, hello.data(), hello.size()) && receiveAll(fd, serverHello, sizeof serverHello)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A byte pipe that the rivals use without blocking: a plain socket, or OpenSSL over one.
struct Pipe {
  int fd = -1;
  SSL* ssl = nullptr;

  // Bytes moved, 0 when it would block, -1 when the connection ended.
  long write(const uint8_t* data, size_t size) {
    if (ssl) {
      size_t done = 0;
      // Without partial-write mode OpenSSL reports success only when the whole buffer has gone
      // out, so a large frame counts as 0 until its end. The call must then be repeated with the
      // same data; exchange does so, since its offset doesn't move on a 0.
      if (SSL_write_ex(ssl, data, size, &done) == 1) return static_cast<long>(done);
      return wouldBlock() ? 0 : -1;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the whole benchmark.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent >= 0 ? sent : (errno == EAGAIN ? 0 : -1);
  }
  long read(uint8_t* data, size_t size) {
    if (ssl) {
      size_t done = 0;
      if (SSL_read_ex(ssl, data, size, &done) == 1) return static_cast<long>(done);
      return wouldBlock() ? 0 : -1;
    }
    const ssize_t got = ::recv(fd, data, size, MSG_DONTWAIT);
    // recv returns 0 when the peer has closed, which must become -1 here because 0 means "try
    // again" to the caller.
    return got > 0 ? got : (got < 0 && errno == EAGAIN ? 0 : -1);
  }
  // Valid only straight after an SSL call that failed, hence the fixed 0 as its result. TLS may
  // need to read in order to write and the reverse, so either want counts as blocked.
  bool wouldBlock() const {
    const int error = SSL_get_error(ssl, 0);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
  }
  // Sends `out` while it takes `back.size()` bytes, polling and giving the processor up between polls as
  // a game's loop does with the library; false when the connection ended or `deadline` passed.
  bool exchange(const std::vector<uint8_t>& out, std::vector<uint8_t>& back,
                Clock::time_point deadline = Clock::time_point::max()) {
    // Writing and reading take turns in one loop because the server echoes while it still
    // receives. Sending all of a 4 MiB frame first could fill the socket buffers in both
    // directions and leave both sides waiting.
    size_t sent = 0, got = 0;
    while (got < back.size()) {
      long moved = 0, n = 0;
      if (sent < out.size()) {
        if ((n = write(out.data() + sent, out.size() - sent)) < 0) return false;
        sent += static_cast<size_t>(n), moved += n;
      }
      if ((n = read(back.data() + got, back.size() - got)) < 0) return false;
      got += static_cast<size_t>(n), moved += n;
      if (moved == 0) {
        // The clock is read only when neither direction moved, so a busy exchange pays nothing for
        // the deadline and may also run past it.
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
      }
    }
    return true;
  }
  void close() {
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free doesn't close it and the next
    // line has to. Resetting both fields makes a second close harmless and lets `fd < 0` mark a
    // failed pipe.
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
    fd = -1, ssl = nullptr;
  }
};

// A non-blocking pipe to `port`, with TLS when `tls` is given, past the protocol's hellos when `greet`.
Pipe openPipe(int port, SSL_CTX* tls, bool greet) {
  // The socket connects while blocking and is switched to non-blocking afterwards. OpenSSL's calls
  // take no flag like MSG_DONTWAIT, so the descriptor itself has to carry the mode.
  Pipe pipe{connectTo(port)};
  if (pipe.fd < 0) return pipe;
  ::fcntl(pipe.fd, F_SETFL, ::fcntl(pipe.fd, F_GETFL) | O_NONBLOCK);
  if (tls) {
    pipe.ssl = SSL_new(tls);
    SSL_set_fd(pipe.ssl, pipe.fd);
    SSL_set_connect_state(pipe.ssl);
    // On a non-blocking socket the handshake takes several calls: a want means call again,
    // anything else is a failure and returns a closed pipe.
    for (int result; (result = SSL_do_handshake(pipe.ssl)) != 1;) {
      if (!pipe.wouldBlock()) {
        pipe.close();
        return pipe;
      }
      std::this_thread::yield();
    }
  }
  std::vector<uint8_t> serverHello(15);
  if (greet && !pipe.exchange(netwire::clientHello(), serverHello)) pipe.close();
  return pipe;
}

// Exchanges of `frame` per second through `pipe` (closed after), 0 on a failure.
double exchangeRate(Pipe pipe, const std::vector<uint8_t>& frame, double seconds) {
  if (pipe.fd < 0) return 0;
  // An echo comes back as long as its request, so the frame's size tells when a reply is complete;
  // the contents are not compared.
  std::vector<uint8_t> reply(frame.size());
  long count = 0;
  const auto start = Clock::now();
  while (since(start) < seconds)
    if (!pipe.exchange(frame, reply)) return pipe.close(), 0.0;
    else ++count;
  pipe.close();
  // Divides by the time really spent, since the last exchange may end after `seconds`.
  return count / since(start);
}

// PlainEcho speaks no hello, so none is sent. It serves one client and its destructor joins its
// thread, which ends when exchangeRate closes the pipe; a pipe left open would hang this function.
double plainEchoRate(const std::vector<uint8_t>& frame, double seconds) {
  PlainEcho echo;
  return exchangeRate(openPipe(echo.port(), nullptr, false), frame, seconds);
}

// The text is copied into the event, so it can be printed after the callback has returned.
struct Event {
  int32_t code;
  std::string text;
};
// Global because the library's callback is a plain function pointer without user data. There is no
// lock, so the callback has to run on the thread that reads the list.
std::vector<Event> events;
void onEvent(const char* text, int32_t code, networkdll_bool) { events.push_back({code, text}); }
bool happened(int32_t code) {
  return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.code == code; });
}

// Clearing the events first keeps the previous connection's NETWORKDLL_CONNECTED from counting for
// this one. A true result also guarantees that `events` isn't empty, which libraryRate and flood
// need for `events.back()`.
bool libraryConnect(int port, bool tls) {
  SetNetworkCallback(&onEvent);
  events.clear();
  if (!CConnectionMgr_connectToServer("127.0.0.1", port, tls, NETWORKDLL_IPV4, 5000)) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // The connection is reported through the callback, so the loop keeps updating the library until
  // the event arrives or 5 s have passed.
  while (!happened(NETWORKDLL_CONNECTED) && Clock::now() < deadline) {
    CConnectionMgr_updateNetMsg(0);
    std::this_thread::yield();
  }
  return happened(NETWORKDLL_CONNECTED);
}

// Builds the message anew on each call, so the library's rate includes encoding, while the raw
// clients resend a finished frame.
void libraryEcho(void* msg, const std::string& text) {
  NetMsg_createNewMessage(msg);
  NetMsg_writeInt(msg, static_cast<int32_t>(gameserver::Command::Echo));
  NetMsg_writeString(msg, text.data(), static_cast<int32_t>(text.size()));
  NetMsg_sendMsg(msg);
}

// Echoes of `text` per second through the library and the game server, polled as a game's loop does.
double libraryRate(int port, const std::string& text, bool tls, double seconds) {
  if (!libraryConnect(port, tls)) return 0;
  void* msg = NetMsg_getInstance();
  long count = 0;
  const auto start = Clock::now();
  while (since(start) < seconds) {
    libraryEcho(msg, text);
    while (!CConnectionMgr_hasPendingMsg()) {
      CConnectionMgr_updateNetMsg(0);
      // Any event after the connected one means the connection changed state and the echo may
      // never come, so the turn scores 0 instead of polling forever.
      if (!happened(NETWORKDLL_CONNECTED) || events.back().code != NETWORKDLL_CONNECTED) return 0;
      std::this_thread::yield();
    }
    NetMsg_loadMsg(msg);
    // Reads past the command to reach the text, whose length is the check that the whole echo
    // arrived.
    NetMsg_readInt(msg);
    int32_t size = 0;
    NetMsg_readString(msg, &size);
    if (size != static_cast<int32_t>(text.size())) return 0;
    NetMsg_releaseMsg(msg);
    ++count;
  }
  const double rate = count / since(start);
  CConnectionMgr_closeConnection();
  return rate;
}

// The SSL context is borrowed: main creates it and frees it after the last contest.
struct Servers {
  int plainPort, tlsPort;
  SSL_CTX* rivalTls;
};

// Echoes of one text through each contender, per second times `scale`; the machine may be busy, so they
// alternate and each keeps its best turn.
struct Contest {
  double plain = 0, raw = 0, library = 0, rawTls = 0, tls = 0;
  void print(const char* unit) const {
    std::printf("  plain socket echo:               %9.0f %s\n", plain, unit);
    std::printf("  socket client, game server:      %9.0f %s\n", raw, unit);
    std::printf("  networkdll, game server:         %9.0f %s\n", library, unit);
    std::printf("  OpenSSL client, game server TLS: %9.0f %s\n", rawTls, unit);
    std::printf("  networkdll, game server TLS:     %9.0f %s\n", tls, unit);
    std::printf("  ratios: %.2f (networkdll / socket client), %.2f (TLS: networkdll / OpenSSL client)\n",
                raw > 0 ? library / raw : 0.0, rawTls > 0 ? tls / rawTls : 0.0);
  }
};

// `scale` turns echoes into the printed unit: 1 for messages, or the frame's size in MB for
// throughput, where 100 echoes a second of 4 MiB make about 419 MB/s. Five contenders run one
// after another in each turn, so 5 turns of 0.4 s take about 10 s.
Contest contest(const Servers& servers, const std::string& text, int turns, double seconds, double scale) {
  const auto frame = requestFrame(gameserver::Command::Echo, text);
  Contest best;
  for (int turn = 0; turn < turns; ++turn) {
    best.plain = std::max(best.plain, plainEchoRate(frame, seconds) * scale);
    best.raw = std::max(best.raw, exchangeRate(openPipe(servers.plainPort, nullptr, true), frame, seconds) * scale);
    best.library = std::max(best.library, libraryRate(servers.plainPort, text, false, seconds) * scale);
    best.rawTls =
        std::max(best.rawTls, exchangeRate(openPipe(servers.tlsPort, servers.rivalTls, true), frame, seconds) * scale);
    best.tls = std::max(best.tls, libraryRate(servers.tlsPort, text, true, seconds) * scale);
  }
  return best;
}

// Updates, a millisecond apart as frames would be, until one echo of `size` bytes came back.
int updatesForOneMessage(int port, bool tls, size_t size) {
  if (!libraryConnect(port, tls)) return 0;
  libraryEcho(NetMsg_getInstance(), std::string(size, 'u'));
  int updates = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!CConnectionMgr_hasPendingMsg() && Clock::now() < deadline) {
    CConnectionMgr_updateNetMsg(0.001);
    // Counting starts after the send, so the figure covers the updates that push the message out
    // as well as those that take the echo in.
    ++updates;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  CConnectionMgr_closeConnection();
  return updates;
}

// A server flooding the library for `seconds`: the longest one update took, and what memory grew by.
void flood(const char* what, const std::vector<uint8_t>& frame, double seconds, bool loadEach) {
  std::vector<uint8_t> burst;
  // Built before the flood so that the server only has to send; 100,000 frames repeated up to 1000
  // times give the 100 million.
  for (int i = 0; i < 100'000; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
  testsupport::FloodingServer server(burst, 1000, seconds);  // 100 million frames at most
  // Taken once the burst exists, so its memory isn't counted as the library's growth.
  const double before = residentMiB();
  if (!libraryConnect(server.port(), false)) return (void)std::printf("  flood of %s: cannot connect\n", what);
  void* msg = NetMsg_getInstance();
  NetMsg_createNewMessage(msg);
  NetMsg_writeInt(msg, 1);
  NetMsg_sendMsg(msg);  // starts the flood
  double longest = 0, peak = before;
  long updates = 0, messages = 0;
  const auto start = Clock::now();
  // The extra 5 s bound the loop should the server not finish in time; a lost connection ends it
  // too, and its text is printed below.
  while (since(start) < seconds + 5 && events.back().code == NETWORKDLL_CONNECTED && !server.finished()) {
    const auto t = Clock::now();
    CConnectionMgr_updateNetMsg(0.001);
    // Only the update is timed; loading messages and reading the memory size stay outside.
    longest = std::max(longest, since(t));
    ++updates;
    while (loadEach && CConnectionMgr_hasPendingMsg()) NetMsg_loadMsg(msg), ++messages;
    peak = std::max(peak, residentMiB());
  }
  const Event& last = events.back();
  std::printf("  flood of %s for %.1f s: %ld updates, the longest %.1f ms; memory grew by %.0f MiB%s%s\n", what,
              since(start), updates, longest * 1000, peak - before,
              last.code == NETWORKDLL_CONNECTED ? "" : "; ended with: ",
              last.code == NETWORKDLL_CONNECTED ? "" : last.text.c_str());
  CConnectionMgr_closeConnection();
}

// The 4-byte header holds the length of the body alone. `body` is resized to fit, so one buffer
// can serve many frames.
bool readFrame(int fd, std::vector<uint8_t>& body) {
  uint8_t header[4];
  if (!receiveAll(fd, header, 4)) return false;
  body.resize(netwire::getU32(header));
  return receiveAll(fd, body.data(), body.size());
}

// 1,000 raw clients speak the protocol at once: hello, then rounds of one echo each.
void concurrentClients(int port, int clients, int rounds, gameserver::GameServer& server) {
  const auto start = Clock::now();
  std::vector<int> fds;
  for (int i = 0; i < clients; ++i) {
    const int fd = greeted(port);
    if (fd < 0) {
      std::printf("concurrent: client %d could not connect: %s\n", i, std::strerror(errno));
      for (int f : fds) ::close(f);
      return;
    }
    fds.push_back(fd);
  }
  const double connectSeconds = since(start);
  // Read while every client is still open; each has had the server's hello, so the server has
  // already taken it on.
  const int held = server.connections();
  const auto frame = requestFrame(gameserver::Command::Echo, std::string(64, 'c'));
  std::vector<uint8_t> reply(frame.size());
  const auto roundsStart = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    // All requests go out before any reply is read, so the server has one from each client in hand
    // at once. With 1,000 clients and 10 rounds that makes 10,000 messages.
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

// One client's echo round trips while a member of a room of `members` sends chat lines as fast as the
// server takes them and every member reads what it gets.
void echoWhileBroadcasting(int port, int members, double seconds) {
  std::vector<int> room;
  std::vector<uint8_t> reply;
  for (int i = 0; i < members; ++i) {
    const int fd = greeted(port);
    if (fd < 0) break;
    room.push_back(fd);
    // Each request waits for a reply frame before the next, so the login is answered before the
    // join is sent.
    for (auto request : {requestFrame(gameserver::Command::Login, "member" + std::to_string(i)),
                         requestFrame(gameserver::Command::JoinChat, "hall")})
      if (!sendAll(fd, request.data(), request.size()) || !readFrame(fd, reply)) break;
  }
  if (static_cast<int>(room.size()) != members) {
    for (int fd : room) ::close(fd);
    return (void)std::printf("broadcast: only %zu of %d members joined\n", room.size(), members);
  }
  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  // Reads for all members on one thread and only counts bytes. Without it their socket buffers
  // would fill and the server would have nowhere to put the broadcasts.
  std::thread drain([&] {
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    for (int fd : room) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.fd = fd;
      ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
    }
    std::vector<epoll_event> ready(256);
    std::vector<uint8_t> buffer(64 * 1024);
    while (!stop) {
      // The 10 ms timeout lets the thread notice `stop` even when no data comes.
      const int count = ::epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 10);
      for (int i = 0; i < count; ++i) {
        const ssize_t got = ::recv(ready[i].data.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got > 0) received += got;
      }
    }
    ::close(epoll);
  });
  const auto line = requestFrame(gameserver::Command::Chat, std::string(100, 'b'));
  // Each added string costs 5 bytes beside its text: 9 for "hall" and 12 for "member0", the name
  // of room[0], which does the sending. So a delivery is 21 bytes longer than the request.
  const size_t delivery = line.size() + (5 + 4) + (5 + 7);  // as members get it: the room "hall" and the sender added
  std::thread broadcaster([&] {
    std::vector<uint8_t> burst;
    // Sixteen lines in one send make 16,000 deliveries for a room of 1,000.
    for (int i = 0; i < 16; ++i) burst.insert(burst.end(), line.begin(), line.end());
    while (!stop && sendAll(room[0], burst.data(), burst.size())) {
    }
  });

  Pipe echo = openPipe(port, nullptr, true);
  const auto request = requestFrame(gameserver::Command::Echo, std::string(64, 'e'));
  std::vector<uint8_t> back(request.size());
  std::vector<double> latencies;
  const auto start = Clock::now();
  // One deadline for the whole measurement, 5 s past its planned end, so an echo that never
  // returns can't hold up the run.
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds + 5));
  bool stalled = false;
  while (echo.fd >= 0 && since(start) < seconds) {
    const auto t = Clock::now();
    stalled = !echo.exchange(request, back, deadline);
    latencies.push_back(since(t) * 1000);
    if (stalled) break;
  }
  const double elapsed = since(start);
  // Both threads watch this flag and must be joined before the descriptors they use are closed.
  stop = true;
  broadcaster.join();
  drain.join();
  echo.close();
  for (int fd : room) ::close(fd);
  std::sort(latencies.begin(), latencies.end());
  // Picks from the sorted list by rounding down: with 1,001 samples, 0.99 gives index 990. An
  // empty list gives 0, as when the echo client couldn't connect.
  auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
  std::printf("broadcast: %d members got %.0f chat lines/s (%.0f deliveries/s); one client's echo over %.1f s: "
              "%zu round trips, p50 %.2f ms, p99 %.2f ms, max %.2f ms%s\n",
              members, static_cast<double>(received) / delivery / members / elapsed,
              static_cast<double>(received) / delivery / elapsed, elapsed, latencies.size(), at(0.5), at(0.99),
              at(1.0), stalled ? " (the last one never came back)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int clients = 1000, members = 1000;
  // Options come in pairs of name and value; an unknown name is skipped with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--clients") == 0) clients = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--members") == 0) members = std::atoi(argv[i + 1]);
  }
  // Each client and its server side take a descriptor.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // Raising the soft limit to the hard one needs no privilege. 1,000 clients take 2,000
  // descriptors here, because both ends live in this process.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  gameserver::GameServer server;
  testsupport::TempDir dir;
  testsupport::SelfSignedCertificate certificate(dir.path());
  gameserver::GameServer tlsServer;
  gameserver::GameServer::Options tlsOptions;
  tlsOptions.tlsCertificate = certificate.certificateFile;
  tlsOptions.tlsKey = certificate.keyFile;
  std::string error;
  if (!server.start(gameserver::GameServer::Options(), &error) || !tlsServer.start(tlsOptions, &error)) {
    std::fprintf(stderr, "cannot start the game server: %s\n", error.c_str());
    return 1;
  }
  // Gives the library the pin of the certificate made for this run, before its first TLS turn.
  CConnectionMgr_initCrypto(("sha256//" + certificate.pin).c_str());
  SSL_CTX* rivalTls = SSL_CTX_new(TLS_client_method());
  // Holds the rival to TLS 1.3 or later.
  SSL_CTX_set_min_proto_version(rivalTls, TLS1_3_VERSION);

  const std::string text(64, 'x');
  const auto frame = requestFrame(gameserver::Command::Echo, text);
  std::printf("request/response over loopback, %zu-byte frames, every client polling, best of 5 turns of %.2f s\n",
              frame.size(), seconds / 5);
  const Contest small = contest({server.port(), tlsServer.port(), rivalTls}, text, 5, seconds / 5, 1);
  small.print("messages/s");
  std::printf("  ratio: %.2f (networkdll / plain echo)\n", small.plain > 0 ? small.library / small.plain : 0.0);

  const std::string bulkText(4u * 1024 * 1024, 'B');
  std::printf("throughput of 4 MiB echoes, MB/s of messages each way, best of 3 turns of %.2f s\n", seconds / 3);
  const double mb = static_cast<double>(requestFrame(gameserver::Command::Echo, bulkText).size()) / 1e6;
  contest({server.port(), tlsServer.port(), rivalTls}, bulkText, 3, seconds / 3, mb).print("MB/s");
  std::printf("updates a millisecond apart until a 15 MiB echo is back: %d in the clear, %d over TLS\n",
              updatesForOneMessage(server.port(), false, 15u << 20), updatesForOneMessage(tlsServer.port(), true, 15u << 20));

  std::printf("a server flooding the library as fast as it can (never reading), 1.5 s or 100 million frames at most\n");
  flood("pings", netwire::controlFrame(netwire::FrameKind::Ping), 1.5, true);
  netwire::MessageWriter tiny;
  tiny.writeBool(true);
  const auto tinyFrame = tiny.finish();
  flood("one-boolean messages, each loaded after its update", {tinyFrame.begin(), tinyFrame.end()}, 1.5, true);

  concurrentClients(server.port(), clients, 10, server);
  echoWhileBroadcasting(server.port(), members, seconds);
  SSL_CTX_free(rivalTls);
  // The exit code reflects only the first contest: 1 when the library or the plain echo got no
  // result there.
  return small.library > 0 && small.plain > 0 ? 0 : 1;
}
