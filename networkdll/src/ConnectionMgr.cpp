/*
 * Runs the client side of one server connection as a state machine over a non-blocking socket:
 * resolve the host, connect, optionally do the TLS handshake, exchange hellos, then pass framed
 * messages. The update call drives it, moving through as many states as are ready and then handing
 * the queued events to the callback. A failure drops the socket side, returns to Idle and queues
 * an event, while messages already received wait for takeMessage. Everything here shares the
 * state, the decoder and the send buffer without a lock, so the calls belong on one thread.
 */
#include "src/ConnectionMgr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <openssl/ssl.h>

namespace networkdll {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

// Its caller, start, has already refused types outside the three known ones, so the default case
// stands for NETWORKDLL_ANY_FAMILY.
int familyOf(int32_t type) {
  switch (type) {
    case NETWORKDLL_IPV4: return AF_INET;
    case NETWORKDLL_IPV6: return AF_INET6;
    default: return AF_UNSPEC;
  }
}

// "[::1]" and "::1" name the same host.
std::string bareHost(std::string host) {
  // inet_pton needs the bare form, and target() puts the brackets back for messages. "[]" becomes
  // an empty host, which start refuses.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

// Never destroyed: at exit OpenSSL may already have cleaned up, and the system closes the socket anyway.
ConnectionMgr& ConnectionMgr::instance() {
  static ConnectionMgr* mgr = new ConnectionMgr;
  return *mgr;
}

std::string ConnectionMgr::target() const {
  // An IPv6 host gets brackets so that its port can be told apart: "::1" with port 7000 reads
  // "[::1]:7000".
  return (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

bool ConnectionMgr::connect(const char* address, int32_t port, bool encrypt, int32_t type, int32_t timeoutMs) {
  drop();
  // Host, port and encryption are stored before they are checked and survive drop and close,
  // because reconnect starts again from them.
  host_ = bareHost(address ? address : "");
  port_ = port;
  encrypt_ = encrypt;
  reconnecting_ = false;
  return start(type, timeoutMs);
}

void ConnectionMgr::reconnect(int32_t type, int32_t timeoutMs) {
  drop();
  // Set before anything can be reported, since report copies this flag into the event.
  reconnecting_ = true;
  if (host_.empty()) {
    report(NETWORKDLL_CONNECT_FAILED, "reconnect: there was no connection to return to");
    return;
  }
  start(type, timeoutMs);
}

// Checks the settings in turn and reports the first problem. True means only that an attempt
// began: a numeric address may already have failed inside useAddresses, and then the event tells.
bool ConnectionMgr::start(int32_t type, int32_t timeoutMs) {
  std::string why;
  if (host_.empty()) why = "no server address";
  else if (port_ <= 0 || port_ > 65535) why = "port " + std::to_string(port_) + " is not between 1 and 65535";
  else if (type < NETWORKDLL_ANY_FAMILY || type > NETWORKDLL_IPV6) why = "unknown address family type " + std::to_string(type);
  else if (encrypt_ && !(tlsContext_ = trust_->context(why))) why = "TLS: " + why;
  if (!why.empty()) {
    report(NETWORKDLL_CONNECT_FAILED, "cannot connect to " + target() + ": " + why);
    return false;
  }
  // tlsContext_ belongs to this Trust, so the attempt shares ownership; initCrypto may replace
  // trust_ while the attempt is still running.
  if (encrypt_) attemptTrust_ = trust_;
  timeoutMs_ = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
  // One deadline covers the whole attempt, from resolving to the server's hello; moving on to
  // another address does not extend it.
  deadline_ = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  resolver_.emplace(host_, port_, familyOf(type));
  state_ = State::Resolving;
  if (resolver_->done()) useAddresses();  // a numeric address: start connecting at once
  return true;
}

void ConnectionMgr::initCrypto(const char* seed) {
  // A new object instead of a changed one: a running attempt keeps the old settings, and the next
  // start uses these.
  trust_ = std::make_shared<Trust>();
  trust_->configure(seed ? seed : "");
}

void ConnectionMgr::useAddresses() {
  addresses_ = resolver_->addresses();
  nextAddress_ = 0;
  lastConnectError_ = resolver_->error().empty() ? "no address" : resolver_->error();
  if (addresses_.empty()) fail(NETWORKDLL_CONNECT_FAILED, "cannot find " + target() + ": " + lastConnectError_);
  else tryNextAddress();
}

// nextAddress_ already points past the address being tried, so checkConnect can call this again
// after a failure and go on with the next one. Only when the list runs out is an event queued,
// with the last error seen.
void ConnectionMgr::tryNextAddress() {
  while (nextAddress_ < addresses_.size()) {
    const auto& address = addresses_[nextAddress_++];
    const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      lastConnectError_ = std::strerror(errno);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // EINPROGRESS is the usual answer of a non-blocking socket. An immediate success takes the
    // same path, and checkConnect then finds the socket writable.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.size) == 0 || errno == EINPROGRESS) {
      pendingFd_ = fd;
      state_ = State::Connecting;
      return;
    }
    // Read before the close, which may change errno.
    lastConnectError_ = std::strerror(errno);
    ::close(fd);
  }
  fail(NETWORKDLL_CONNECT_FAILED, "cannot connect to " + target() + ": " + lastConnectError_);
}

void ConnectionMgr::checkConnect() {
  pollfd p{pendingFd_, POLLOUT, 0};
  // A zero timeout only asks; while there is no answer, the next update asks again.
  if (::poll(&p, 1, 0) <= 0) return;
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(pendingFd_, SOL_SOCKET, SO_ERROR, &error, &size);
  // A failed connect also wakes the poll, so SO_ERROR has to tell success from failure.
  if (error != 0) {
    lastConnectError_ = std::strerror(error);
    ::close(pendingFd_);
    // Cleared before the next try: if no address is left, fail calls drop, which would close the
    // same descriptor a second time.
    pendingFd_ = -1;
    tryNextAddress();
    return;
  }
  startSession();
}

void ConnectionMgr::startSession() {
  stream_ = std::make_unique<netwire::Stream>(pendingFd_);
  // The stream has the descriptor now, so drop must no longer close it through pendingFd_.
  pendingFd_ = -1;
  if (encrypt_) {
    std::string why;
    // Server names go in SNI; addresses may not.
    in6_addr ip{};
    // Only whether the text parses matters; the IPv6 structure is large enough to take an IPv4
    // result too.
    const bool numeric = ::inet_pton(AF_INET, host_.c_str(), &ip) == 1 || ::inet_pton(AF_INET6, host_.c_str(), &ip) == 1;
    if (!stream_->startTls(tlsContext_, false, numeric ? std::string() : host_, why) ||
        !attemptTrust_->prepare(stream_->ssl(), host_, why))
      return fail(NETWORKDLL_TLS_FAILED, "TLS with " + target() + ": " + why);
    state_ = State::Handshaking;
    return handshake();
  }
  greet();
}

// The hello goes before the messages the game sent while the connection was being made.
void ConnectionMgr::greet() {
  auto hello = netwire::clientHello();
  // Until Greeting nothing is written, so the hello leads the stream. Messages queued behind it
  // may go out in the same flush, without waiting for the server's hello.
  sending_.insert(sending_.begin() + static_cast<std::ptrdiff_t>(sendingFrom_), hello.begin(), hello.end());
  state_ = State::Greeting;
}

void ConnectionMgr::handshake() {
  netwire::Io io = stream_->handshake();
  if (io.status == netwire::Io::WouldBlock) return;
  std::string why = io.error;
  if (io.status == netwire::Io::Closed) why = "the server closed the connection during the handshake";
  // A finished handshake is not enough: if accepts refuses the server, the code goes on to the
  // failure below.
  if (io.status == netwire::Io::Done && attemptTrust_->accepts(stream_->ssl(), why)) return greet();
  // OpenSSL's own text only says that verification failed; the verify result says why.
  const long verify = SSL_get_verify_result(stream_->ssl());
  if (verify != X509_V_OK && why.find("certificate verify failed") != std::string::npos)
    why = X509_verify_cert_error_string(verify);
  fail(NETWORKDLL_TLS_FAILED, "TLS with " + target() + ": " + why);
}

void ConnectionMgr::update(double dt) {
  if (updating_) return;  // called again from inside a callback
  updating_ = true;
  // Separate tests rather than an else chain: each step may change the state, and one update can
  // then pass through several.
  if (state_ == State::Resolving && resolver_->done()) useAddresses();
  if (state_ == State::Connecting) checkConnect();
  if (state_ == State::Handshaking) handshake();
  if (state_ == State::Greeting || state_ == State::Connected) transfer();
  if (state_ == State::Connected) heartbeat(dt);
  // Checked after the steps, so a connection completed in this very update is not timed out.
  if (state_ != State::Idle && state_ != State::Connected && Clock::now() >= deadline_)
    fail(NETWORKDLL_CONNECT_TIMEOUT, "no answer from " + target() + " within " + std::to_string(timeoutMs_) + " ms");
  // Callbacks run after the steps, so one that connects, sends or closes does not pull the stream
  // from under a step in progress.
  deliver();
  updating_ = false;
}

void ConnectionMgr::transfer() {
  flush();
  // A failed flush has dropped the stream, so reading would use a null pointer.
  if (state_ != State::Idle) readAvailable();
  if (state_ != State::Idle) flush();  // pongs and what the callbacks sent
}

// Reads until the socket has no more, within the work of one update. A plain socket that filled less than
// the room has no more; TLS hands out one record per read, so it reads on until it would block.
void ConnectionMgr::readAvailable() {
  int frames = kMaxFramesPerUpdate;
  if (!handleBuffered(frames)) return;  // what the last update left
  size_t budget = kMaxReadPerUpdate;
  // A full message queue also stops the reading; unread bytes then stay in the socket until the
  // game takes messages.
  while (frames > 0 && budget > 0 && receivedBytes_ < kMaxQueuedBytes) {
    auto room = decoder_.writable(kReadChunk);
    const size_t want = std::min(room.size(), budget);
    netwire::Io io = stream_->read(room.data(), want);
    if (io.status == netwire::Io::WouldBlock) return;
    if (io.status != netwire::Io::Done) return lost(io);
    decoder_.commit(io.bytes);
    budget -= io.bytes;
    // Any bytes count as a sign of life, not only pongs.
    sinceReceived_ = 0;
    if (!handleBuffered(frames)) return;
    if (io.bytes < want && !stream_->tls()) return;
  }
}

// False means the connection was ended and the stream is gone, so the caller must return at once.
bool ConnectionMgr::handleBuffered(int& frames) {
  std::span<const uint8_t> body;
  // With no frames left to spend, next is not called and this value makes the result true.
  netwire::FrameDecoder::Status status = netwire::FrameDecoder::Status::NeedMore;
  while (frames > 0 && (status = decoder_.next(body)) == netwire::FrameDecoder::Status::Frame) {
    --frames;
    if (!handleFrame(body)) return false;
  }
  if (status != netwire::FrameDecoder::Status::Error) return true;
  if (state_ == State::Greeting)
    fail(NETWORKDLL_CONNECT_FAILED, "the server " + target() + " does not speak this protocol: it sent " + decoder_.error());
  else
    fail(NETWORKDLL_PROTOCOL_ERROR, "the server " + target() + " sent " + decoder_.error());
  return false;
}

// The body needs at least one byte, its kind. Before the session opens, only a valid hello is
// accepted.
bool ConnectionMgr::handleFrame(std::span<const uint8_t> body) {
  const auto kind = static_cast<netwire::FrameKind>(body[0]);
  if (state_ == State::Greeting) {
    if (kind == netwire::FrameKind::Hello && netwire::parseServerHello(body, heartbeatMs_)) {
      state_ = State::Connected;
      sinceReceived_ = sinceSent_ = 0;
      report(NETWORKDLL_CONNECTED, "connected to " + target() + (stream_->tls() ? " (TLS 1.3)" : ""));
      return true;
    }
    fail(NETWORKDLL_CONNECT_FAILED, "the server " + target() + " does not speak this protocol (no valid hello)");
    return false;
  }
  switch (kind) {
    case netwire::FrameKind::Message: {
      const auto values = body.subspan(1);
      // Validated before queueing, so takeMessage hands out only well-formed values.
      if (std::string problem = netwire::validateValues(values); !problem.empty()) {
        fail(NETWORKDLL_PROTOCOL_ERROR, "the server " + target() + " sent a bad message: " + problem);
        return false;
      }
      received_.emplace_back(values.begin(), values.end());
      // The fixed cost makes even empty messages count towards the queue limit; takeMessage must
      // subtract the same sum.
      receivedBytes_ += values.size() + kQueuedMessageCost;
      return true;
    }
    case netwire::FrameKind::Ping:
      // queueControl does not check the limit that send keeps, so pongs are checked here, counting
      // only unwritten bytes.
      if (sending_.size() - sendingFrom_ + netwire::kHeaderSize + 1 > kMaxSendBytes) {
        fail(NETWORKDLL_PROTOCOL_ERROR, "the server " + target() + " sends pings and does not read the pongs (" +
                                            std::to_string(kMaxSendBytes >> 20) + " MiB wait to be written)");
        return false;
      }
      queueControl(netwire::FrameKind::Pong);
      return true;
    // Nothing to do: reading its bytes already reset sinceReceived_.
    case netwire::FrameKind::Pong: return true;
    case netwire::FrameKind::Hello:
      fail(NETWORKDLL_PROTOCOL_ERROR, "the server " + target() + " sent a second hello");
      return false;
    default:
      fail(NETWORKDLL_PROTOCOL_ERROR, "the server " + target() + " sent a frame of unknown kind " + std::to_string(body[0]));
      return false;
  }
}

void ConnectionMgr::flush() {
  while (sendingFrom_ < sending_.size()) {
    netwire::Io io = stream_->write(sending_.data() + sendingFrom_, sending_.size() - sendingFrom_);
    if (io.status == netwire::Io::WouldBlock) break;
    if (io.status != netwire::Io::Done) return lost(io);
    sendingFrom_ += io.bytes;
    sinceSent_ = 0;
  }
  netwire::dropSent(sending_, sendingFrom_);
}

void ConnectionMgr::heartbeat(double dt) {
  // An interval of zero from the server's hello turns heartbeats off.
  if (heartbeatMs_ == 0) return;
  // A NaN added to the sums would stay there and make the comparisons below false from then on.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  sinceSent_ += dt;
  // While the reading waits for the game to load messages, silence is ours, not the server's.
  if (receivedBytes_ < kMaxQueuedBytes) sinceReceived_ += dt;
  const double interval = heartbeatMs_ / 1000.0;
  if (sinceReceived_ >= interval * kHeartbeatsMissed)
    return fail(NETWORKDLL_HEARTBEAT_TIMEOUT, "no heartbeat from " + target() + " for " +
                                                  std::to_string(static_cast<int>(interval * kHeartbeatsMissed)) + " s");
  if (sinceSent_ >= interval) {
    queueControl(netwire::FrameKind::Ping);
    // Reset even if the flush cannot write, or a blocked socket would gain another ping with each
    // update. At 5000 ms, a ping follows 5 s without sending.
    sinceSent_ = 0;
    flush();
  }
}

// Built in place: a flood of pings asks for one of these per frame.
void ConnectionMgr::queueControl(netwire::FrameKind kind) {
  // The header is the body length, high byte first: 1, for the kind alone.
  const uint8_t frame[] = {0, 0, 0, 1, static_cast<uint8_t>(kind)};
  sending_.insert(sending_.end(), std::begin(frame), std::end(frame));
}

// Takes a whole frame, header included. Before the session opens it is only queued; false means it
// was refused and an event says why.
bool ConnectionMgr::send(std::span<const uint8_t> frame) {
  if (state_ == State::Idle) {
    report(NETWORKDLL_SEND_REJECTED, "a message was not sent: no connection");
    return false;
  }
  // A frame shorter than its header would wrap this unsigned subtraction and be refused as too
  // large.
  if (frame.size() - netwire::kHeaderSize > netwire::kMaxBodySize) {
    report(NETWORKDLL_SEND_REJECTED, "a message of " + std::to_string(frame.size()) +
                                         " bytes was not sent: it is larger than a frame may be");
    return false;
  }
  if (sending_.size() - sendingFrom_ + frame.size() > kMaxSendBytes) {
    report(NETWORKDLL_SEND_REJECTED, "a message of " + std::to_string(frame.size()) +
                                         " bytes was not sent: the send buffer is full");
    return false;
  }
  // With nothing waiting, the socket takes what it can straight from the message, saving a copy of it.
  if (state_ == State::Connected && sendingFrom_ == sending_.size()) {
    netwire::Io io = stream_->write(frame.data(), frame.size());
    if (io.status == netwire::Io::Done) {
      // Only the rest is queued: if 600 of 1000 bytes were taken, 400 remain.
      frame = frame.subspan(io.bytes);
      sinceSent_ = 0;
    } else if (io.status != netwire::Io::WouldBlock) {
      lost(io);
      return true;  // it was sent as far as the game can tell; the event says the connection ended
    }
  }
  sending_.insert(sending_.end(), frame.begin(), frame.end());
  if (state_ == State::Connected) flush();
  return true;
}

std::optional<std::vector<uint8_t>> ConnectionMgr::takeMessage() {
  if (received_.empty()) return std::nullopt;
  std::vector<uint8_t> values = std::move(received_.front());
  received_.pop_front();
  receivedBytes_ -= values.size() + kQueuedMessageCost;
  return values;
}

// Only queues; deliver makes the call later. The reconnect flag is copied now, so a later connect
// does not change older events.
void ConnectionMgr::report(int32_t code, std::string text) { events_.push_back({std::move(text), code, reconnecting_}); }

// A session that never opened cannot be a disconnection: a plain client on a TLS server ends up here.
void ConnectionMgr::lost(const netwire::Io& io) {
  const std::string how = io.status == netwire::Io::Closed ? "closed the connection" : "broke the connection: " + io.error;
  if (state_ == State::Greeting)
    return fail(NETWORKDLL_CONNECT_FAILED, "the server " + target() + " " + how + " before its hello" +
                                               (encrypt_ ? "" : " (does it expect TLS?)"));
  fail(NETWORKDLL_DISCONNECTED, "the server " + target() + " " + how);
}

void ConnectionMgr::fail(int32_t code, const std::string& text) {
  // The caller has already built the text, so it may quote the decoder or stream that drop clears.
  drop();
  report(code, text);
}

// Ends the socket side; received messages stay until loaded, frames not yet written go.
void ConnectionMgr::drop() {
  if (pendingFd_ >= 0) ::close(pendingFd_);
  pendingFd_ = -1;
  stream_.reset();
  tlsContext_ = nullptr;  // the trust's own; the session that used it holds a reference of its own
  attemptTrust_.reset();
  resolver_.reset();
  addresses_.clear();
  decoder_.clear();
  sending_.clear();
  sendingFrom_ = 0;
  heartbeatMs_ = 0;
  state_ = State::Idle;
}

void ConnectionMgr::close() {
  drop();
  received_.clear();
  receivedBytes_ = 0;
  // Undelivered events go too, which also ends the loop in deliver when a callback closes the
  // connection.
  events_.clear();
}

void ConnectionMgr::deliver() {
  if (delivering_) return;
  delivering_ = true;
  while (!events_.empty()) {
    // Taken off the queue before the call, because the callback may add events or clear the queue.
    // Added ones are delivered by this same loop, and the text pointer is valid only during the
    // call.
    Event event = std::move(events_.front());
    events_.pop_front();
    if (callback_) callback_(event.text.c_str(), event.code, event.reconnect ? 1 : 0);
  }
  delivering_ = false;
}

}  // namespace networkdll
