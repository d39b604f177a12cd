#include "gameserver/GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include <openssl/ssl.h>

#include "gameserver/OutputQueue.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "wire/Stream.h"

namespace gameserver {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kReadChunk = 64 * 1024;
// A client that does not read gets no more than this queued for it; past it the server lets it go.
constexpr size_t kMaxOutput = 64u * 1024 * 1024;
// One connection's turn: at most this much read, this much work (a frame handled, or a delivery of a
// broadcast to one member) and this much written, so that no client holds up the others.
constexpr size_t kTurnReadBytes = 256 * 1024;
constexpr int kTurnWork = 1024;
constexpr size_t kTurnWriteBytes = 256 * 1024;
// Members written to per turn for broadcasts, the ones waiting longest first: the others gather more
// lines meanwhile, so that a busy room costs few writes per line and a turn stays short.
constexpr int kBroadcastFlushesPerTurn = 128;
// Under memory pressure, a partial-frame buffer past this is freed once it empties (only then: growing it
// again for every large frame would cost more than the frame).
constexpr size_t kKeptInputBuffer = 1024 * 1024;

struct Session {
  explicit Session(size_t& memory) : output(memory) {}
  int id = 0;
  std::unique_ptr<netwire::Stream> stream;
  bool handshaking = false;
  bool greeted = false;
  Behaviour behaviour = Behaviour::Normal;
  netwire::FrameDecoder decoder;
  size_t inputHeld = 0;  // the decoder's memory as last counted
  OutputQueue output;
  uint32_t events = 0;    // registered with epoll
  bool closing = false;   // removed at the end of the loop's turn
  bool again = false;     // its turn ended with work left
  uint64_t servedIn = 0;  // the loop's turn that served it last
  bool flushDue = false;  // waits in the loop's flushDue
  Clock::time_point lastHeard = Clock::now();
  std::string user;
  std::string room;
  int pushesLeft = 0, pushSequence = 0;
  std::chrono::milliseconds pushInterval{0};
  Clock::time_point nextPush{};

  // What this connection holds of the server's memory.
  size_t held() const { return output.pending() + inputHeld; }
};

// Returns a non-blocking listening socket that the caller must close, or -1 with error set. The
// host must be a numeric address, as no name lookup is done.
int listenOn(const std::string& host, int port, std::string& error) {
  sockaddr_storage address{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // Both pointers view the same storage, so the family is filled in only after the text has parsed
  // as that kind of address. It then also picks the socket type below.
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    size = sizeof *v4;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    size = sizeof *v6;
  } else {
    error = host + " is not an IP address";
    return -1;
  }
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  // Lets a restarted server bind its port while old connections linger in TIME_WAIT. On Linux this
  // does not let two sockets listen on the same port, so a taken port still fails.
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Keeps an IPv6 listener off IPv4 traffic, so it can hold the same port number as an IPv4
  // listener beside it.
  if (fd >= 0 && address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // The message is built before close(), which could overwrite errno.
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// The port the kernel really assigned, which is how a request for port 0 learns its number.
int boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// The caller owns the returned context. The steps stop at the first failure, and the last one
// checks that the key belongs to the certificate. On failure the result is null and error names
// both files.
SSL_CTX* serverContext(const std::string& certificate, const std::string& key, std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx && SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION) == 1 &&
      SSL_CTX_use_certificate_chain_file(ctx, certificate.c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 && SSL_CTX_check_private_key(ctx) == 1)
    return ctx;
  error = netwire::takeSslErrors("cannot set up TLS") + " (certificate " + certificate + ", key " + key + ")";
  if (ctx) SSL_CTX_free(ctx);
  return nullptr;
}

}  // namespace

struct GameServer::Loop {
  Options options;
  int epoll = -1, wake = -1;
  std::vector<int> listeners;
  SSL_CTX* tls = nullptr;
  // Queued output and partial frames of every connection; declared before the sessions that count in it.
  size_t memory = 0;
  std::map<int, Session> sessions;  // by socket
  std::map<std::string, std::set<int>> rooms;  // chat members by room
  std::vector<int> again;      // sockets with work left from their turn
  std::deque<int> flushDue;    // sockets that got broadcasts, in the order they got them
  int nextId = 1;
  uint64_t turn = 0;
  Clock::time_point nextTick = Clock::now();
  std::atomic<int>* connections = nullptr;
  std::atomic<int>* accepted = nullptr;

  // Sessions go first, while the descriptors and the TLS context they were set up with still
  // exist. This also frees a Loop that start() gave up on half way, hence the checks for what was
  // not opened.
  ~Loop() {
    sessions.clear();
    for (int fd : listeners) ::close(fd);
    if (wake >= 0) ::close(wake);
    if (epoll >= 0) ::close(epoll);
    if (tls) SSL_CTX_free(tls);
  }

  // One turn: every connection that is ready, or had work left, gets a bounded share; then broadcasts go
  // out, timers run and the memory cap is enforced.
  void run() {
    std::vector<epoll_event> ready(256);
    for (;;) {
      const auto untilTick = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now()).count();
      const int wait =
          again.empty() && flushDue.empty() ? static_cast<int>(std::clamp<long long>(untilTick, 0, 1000)) : 0;
      const int count = ::epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), wait);
      ++turn;
      std::vector<int> leftOver;
      leftOver.swap(again);
      for (int i = 0; i < count; ++i) {
        const int fd = ready[i].data.fd;
        if (fd == wake) return;
        if (std::find(listeners.begin(), listeners.end(), fd) != listeners.end()) acceptAll(fd);
        else if (auto it = sessions.find(fd); it != sessions.end()) serve(it->second, ready[i].events);
      }
      for (int fd : leftOver)
        if (auto it = sessions.find(fd); it != sessions.end() && it->second.again) serve(it->second, EPOLLIN);
      flushBroadcasts();
      if (const auto now = Clock::now(); now >= nextTick) {
        // Pushes and trickled output are due every millisecond at most; heartbeats are checked every second.
        const bool busy = tick(now);
        nextTick = now + (busy ? std::chrono::milliseconds(1) : std::chrono::milliseconds(1000));
      }
      enforceMemoryCap();
      sweep();
    }
  }

  void sweep() {
    std::erase_if(sessions, [](const auto& entry) { return entry.second.closing; });
  }

  // Something for tick() to do soon.
  void tickSoon() { nextTick = Clock::now(); }

  void acceptAll(int listener) {
    for (;;) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or out of descriptors: the backlog waits for the next turn
      ++*accepted;
      if (options.behaviour == Behaviour::Close) {
        ::close(fd);
        continue;
      }
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Session& s = sessions.try_emplace(fd, memory).first->second;
      s.id = nextId++;
      s.behaviour = options.behaviour;
      s.stream = std::make_unique<netwire::Stream>(fd);
      std::string error;
      if (tls) {
        if (!s.stream->startTls(tls, true, {}, error)) {
          sessions.erase(fd);
          continue;
        }
        s.handshaking = true;
      }
      ++*connections;
      watch(s, EPOLLIN | EPOLLRDHUP, true);
    }
  }

  // Sets which events epoll reports for a session. An unchanged mask returns early and saves a
  // system call, which matters because flush() calls this each time it gets to the end.
  void watch(Session& s, uint32_t events, bool add = false) {
    if (!add && events == s.events) return;
    epoll_event e{};
    e.events = events;
    e.data.fd = s.stream->fd();
    ::epoll_ctl(epoll, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, s.stream->fd(), &e);
    s.events = events;
  }

  // Lets the connection go at once and frees what it held; the session itself goes at the end of the turn.
  void closeSession(Session& s) {
    if (s.closing) return;
    s.closing = true;
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, s.stream->fd(), nullptr);
    leaveRoom(s);
    s.output.clear();
    s.decoder.clear();
    countInput(s);
    --*connections;
  }

  void leaveRoom(Session& s) {
    if (s.room.empty()) return;
    if (auto it = rooms.find(s.room); it != rooms.end() && it->second.erase(s.stream->fd()) && it->second.empty())
      rooms.erase(it);
    s.room.clear();
  }

  void countInput(Session& s) {
    memory = memory - s.inputHeld + s.decoder.capacity();
    s.inputHeld = s.decoder.capacity();
  }

  void serve(Session& s, uint32_t events) {
    if (s.closing || s.servedIn == turn) return;
    s.servedIn = turn;
    if (s.handshaking) {
      netwire::Io io = s.stream->handshake();
      if (io.status == netwire::Io::Done) s.handshaking = false;
      else if (io.status != netwire::Io::WouldBlock) return closeSession(s);
      else return watch(s, EPOLLIN | EPOLLRDHUP | (s.stream->wantsWrite() ? EPOLLOUT : 0u));
    }
    if ((s.again || (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) && !readTurn(s)) return closeSession(s);
    flush(s);
  }

  // Reads and handles within one turn's budget; false when the connection is to go.
  bool readTurn(Session& s) {
    int work = kTurnWork;
    size_t budget = kTurnReadBytes;
    s.again = false;
    bool ok = handleBuffered(s, work);
    while (ok && work > 0 && budget > 0) {
      auto room = s.decoder.writable(kReadChunk);
      const size_t want = std::min(room.size(), budget);
      netwire::Io io = s.stream->read(room.data(), want);
      if (io.status == netwire::Io::WouldBlock) break;
      if (io.status != netwire::Io::Done) return false;
      s.decoder.commit(io.bytes);
      budget -= io.bytes;
      s.lastHeard = Clock::now();
      ok = handleBuffered(s, work);
      // A plain socket that filled less than the room has no more; TLS hands out one record per read.
      if (io.bytes < want && !s.stream->tls()) break;
    }
    if (ok && (work <= 0 || budget == 0) && !s.closing) {
      s.again = true;
      again.push_back(s.stream->fd());
    }
    countInput(s);
    return ok;
  }

  bool handleBuffered(Session& s, int& work) {
    std::span<const uint8_t> body;
    netwire::FrameDecoder::Status status = netwire::FrameDecoder::Status::NeedMore;
    while (work > 0 && !s.closing && (status = s.decoder.next(body)) == netwire::FrameDecoder::Status::Frame) {
      const int cost = handle(s, body);
      if (cost < 0) return false;
      work -= cost;
    }
    return status != netwire::FrameDecoder::Status::Error && !s.closing;
  }

  // A frame's bytes, or a frame built to be shared.
  template <class Frame>
  void queue(Session& s, const Frame& frame) {
    if (s.behaviour == Behaviour::Silent || s.closing) return;
    s.output.push(frame);
    if (s.behaviour == Behaviour::Trickle) tickSoon();
  }

  // The work a frame took (1, or more for a broadcast), or -1 when the connection is to go.
  int handle(Session& s, std::span<const uint8_t> body) {
    const auto kind = static_cast<netwire::FrameKind>(body[0]);
    if (!s.greeted) {
      if (kind != netwire::FrameKind::Hello || !netwire::parseClientHello(body)) return -1;
      s.greeted = true;
      queue(s, netwire::serverHello(options.heartbeatMs));
      return 1;
    }
    if (kind == netwire::FrameKind::Ping) {
      queue(s, netwire::controlFrame(netwire::FrameKind::Pong));
      return 1;
    }
    if (kind == netwire::FrameKind::Pong) return 1;
    if (kind != netwire::FrameKind::Message) return -1;
    const auto values = body.subspan(1);
    if (!netwire::validateValues(values).empty()) return -1;
    return request(s, values);
  }

  int request(Session& s, std::span<const uint8_t> values) {
    netwire::MessageReader in(values);
    const int32_t command = in.readInt32();
    if (static_cast<Command>(command) == Command::Echo) {
      echo(s, values);
      return 1;
    }
    netwire::MessageWriter out;
    out.writeInt32(command);
    switch (static_cast<Command>(command)) {
      case Command::Login: {
        std::string user(in.readString());
        if (user.empty()) {
          out.writeInt32(Refused);
          out.writeString("a user name is needed");
        } else {
          s.user = user;
          out.writeInt32(Ok);
          out.writeString("welcome " + user);
          out.writeInt32(s.id);
        }
        break;
      }
      case Command::JoinChat: {
        std::string room(in.readString());
        if (s.user.empty() || room.empty()) {
          out.writeInt32(Refused);
          out.writeString(s.user.empty() ? "log in first" : "a room name is needed");
          break;
        }
        leaveRoom(s);
        s.room = room;
        auto& members = rooms[room];
        members.insert(s.stream->fd());
        out.writeInt32(Ok);
        out.writeInt32(static_cast<int32_t>(members.size()));
        break;
      }
      case Command::Chat: {
        if (s.room.empty()) {
          out.writeInt32(Refused);
          out.writeString("join a room first");
          break;
        }
        netwire::MessageWriter line;
        line.writeInt32(command);
        line.writeString(s.room);
        line.writeString(s.user);
        line.writeString(in.readString());
        return broadcast(rooms[s.room], line.finish());
      }
      case Command::Push: {
        s.pushesLeft = std::clamp(in.readInt32(), 0, 100000);
        s.pushInterval = std::chrono::milliseconds(std::clamp(in.readInt32(), 0, 60000));
        s.nextPush = Clock::now() + s.pushInterval;
        tickSoon();
        out.writeInt32(Ok);
        break;
      }
      case Command::Misbehave: {
        std::string mode(in.readString());
        return misbehave(s, mode, in.readString()) ? 1 : -1;
      }
      default:
        out.writeInt32(Unknown);
        out.writeString("unknown command " + std::to_string(command));
    }
    queue(s, out.finish());
    return 1;
  }

  // Into every member's queue, written in the members' turns; the work is one delivery per member.
  int broadcast(const std::set<int>& members, std::span<const uint8_t> frame) {
    auto shared = std::make_shared<CountedBytes>(memory);
    shared->append(frame);
    for (int fd : members) {
      auto it = sessions.find(fd);
      if (it == sessions.end()) continue;
      Session& member = it->second;
      if (member.behaviour == Behaviour::Silent || member.closing) continue;
      member.output.push(shared);
      if (!member.flushDue) {
        member.flushDue = true;
        flushDue.push_back(fd);
      }
    }
    return 1 + static_cast<int>(members.size());
  }

  void flushBroadcasts() {
    for (int n = 0; n < kBroadcastFlushesPerTurn && !flushDue.empty(); ++n) {
      const int fd = flushDue.front();
      flushDue.pop_front();
      if (auto it = sessions.find(fd); it != sessions.end() && it->second.flushDue) {
        it->second.flushDue = false;
        flush(it->second);
      }
    }
  }

  // The same message back, framed again as it came; a large one goes out without another copy.
  void echo(Session& s, std::span<const uint8_t> values) {
    std::vector<uint8_t> header;
    netwire::putU32(header, static_cast<uint32_t>(values.size() + 1));
    header.push_back(static_cast<uint8_t>(netwire::FrameKind::Message));
    auto frame = std::make_shared<CountedBytes>(memory);
    frame->append(header);
    frame->append(values);
    queue(s, frame);
  }

  // "silent", "trickle", "drop", or "raw" with the bytes to write as they are.
  bool misbehave(Session& s, const std::string& mode, std::string_view bytes) {
    if (mode == "drop") return false;
    if (mode == "silent") s.behaviour = Behaviour::Silent;
    else if (mode == "trickle") s.behaviour = Behaviour::Trickle, tickSoon();
    else if (mode == "raw") s.output.push(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return true;
  }

  void flush(Session& s) {
    if (s.closing) return;
    const bool trickle = s.behaviour == Behaviour::Trickle;
    netwire::Io io = s.output.writeTo(*s.stream, trickle ? 1 : kTurnWriteBytes);
    if (io.status == netwire::Io::Closed || io.status == netwire::Io::Failed) return closeSession(s);
    if (s.output.pending() > kMaxOutput) return closeSession(s);
    const bool pending = !s.output.empty() && !trickle;
    watch(s, EPOLLIN | EPOLLRDHUP | (pending || s.stream->wantsWrite() ? EPOLLOUT : 0u));
  }

  // Past the cap across all connections, idle input buffers are freed first; then the connections holding
  // more than their share go, the largest first, until the rest fit (the largest goes in any case if no
  // one is over its share).
  void enforceMemoryCap() {
    if (memory <= options.maxQueuedBytes) return;
    for (auto& [fd, s] : sessions) {
      s.decoder.trim(kKeptInputBuffer);
      countInput(s);
    }
    if (memory <= options.maxQueuedBytes) return;
    const size_t share = options.maxQueuedBytes / static_cast<size_t>(std::max(1, connections->load()));
    std::vector<Session*> over;
    Session* largest = nullptr;
    for (auto& [fd, s] : sessions) {
      if (s.closing) continue;
      if (s.held() > share) over.push_back(&s);
      if (!largest || s.held() > largest->held()) largest = &s;
    }
    if (over.empty() && largest) over.push_back(largest);
    std::sort(over.begin(), over.end(), [](const Session* a, const Session* b) { return a->held() > b->held(); });
    for (Session* s : over) {
      if (memory <= options.maxQueuedBytes) break;
      closeSession(*s);
    }
  }

  // Whether a session has pushes or trickling output left.
  bool tick(Clock::time_point now) {
    bool busy = false;
    const auto silence = std::chrono::milliseconds(options.heartbeatMs) * 3;
    for (auto& [fd, s] : sessions) {
      if (s.closing) continue;
      if (options.heartbeatMs > 0 && now - s.lastHeard > silence) {
        closeSession(s);
        continue;
      }
      while (s.pushesLeft > 0 && now >= s.nextPush) {
        netwire::MessageWriter push;
        push.writeInt32(static_cast<int32_t>(Command::Push));
        push.writeInt32(++s.pushSequence);
        queue(s, push.finish());
        --s.pushesLeft;
        s.nextPush += s.pushInterval;
      }
      if (!s.output.empty()) flush(s);
      busy = busy || s.pushesLeft > 0 || (s.behaviour == Behaviour::Trickle && !s.output.empty());
    }
    return busy;
  }
};

GameServer::GameServer() = default;
GameServer::~GameServer() { stop(); }

// Stops a running server first, so it also serves as a restart. The new Loop stays local until
// everything has succeeded; on failure its destructor closes whatever was opened.
bool GameServer::start(const Options& options, std::string* error) {
  stop();
  auto loop = std::make_unique<Loop>();
  loop->options = options;
  loop->connections = &connections_;
  loop->accepted = &accepted_;
  std::string why;
  // An empty why means no failure so far, and each later stage runs only while it stays empty.
  if (options.tlsCertificate.has_value() != options.tlsKey.has_value()) why = "TLS needs both a certificate and a key";
  else if (options.tlsCertificate) loop->tls = serverContext(*options.tlsCertificate, *options.tlsKey, why);
  if (why.empty()) {
    std::vector<std::string> hosts = options.host.empty() ? std::vector<std::string>{"127.0.0.1", "::1"}
                                                          : std::vector<std::string>{options.host};
    int port = options.port;
    for (const auto& host : hosts) {
      const int fd = listenOn(host, port, why);
      if (fd < 0) {
        // IPv6 loopback is a bonus beside IPv4 when the machine lacks it.
        if (options.host.empty() && host == "::1" && !loop->listeners.empty()) why.clear();
        break;
      }
      loop->listeners.push_back(fd);
      // With port 0 the first listener gets a free port and the next host is asked for that same
      // number, so one port() holds for both addresses.
      port = boundPort(fd);
    }
    port_ = port;
  }
  if (why.empty()) {
    loop->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    loop->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int fd : loop->listeners) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.fd = fd;
      ::epoll_ctl(loop->epoll, EPOLL_CTL_ADD, fd, &e);
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = loop->wake;
    ::epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wake, &e);
  }
  if (!why.empty()) {
    if (error) *error = why;
    port_ = 0;
    return false;
  }
  loop_ = std::move(loop);
  // The thread gets a plain pointer, so loop_ must keep the Loop alive until the thread is joined.
  thread_ = std::thread([loop = loop_.get()] { loop->run(); });
  return true;
}

// Does nothing when no server runs, so start() and the destructor can call it freely. The order
// matters: wake the loop, join the thread, and only then destroy the Loop it was using.
void GameServer::stop() {
  if (!loop_) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(loop_->wake, &one, sizeof one);
  thread_.join();
  loop_.reset();
  // Sessions still open at the stop were destroyed without closeSession(), so their share of the
  // count is cleared here.
  connections_ = 0;
  port_ = 0;
}

}  // namespace gameserver
