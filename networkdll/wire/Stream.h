#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace netwire {

// Outcome of one non-blocking read or write.
struct Io {
  enum Status { Done, WouldBlock, Closed, Failed };
  Io(Status s = Done, size_t n = 0, std::string why = {}) : status(s), bytes(n), error(std::move(why)) {}
  Status status = Done;
  size_t bytes = 0;
  std::string error;  // for Failed
};

// A connected non-blocking socket, in the clear or under TLS; owns the socket and the TLS session.
class Stream {
 public:
  explicit Stream(int fd) : fd_(fd) {}
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Starts TLS on the socket: `ctx` made for a client or a server (kept referenced).
  bool startTls(SSL_CTX* ctx, bool server, const std::string& hostName, std::string& error);
  // Advances the TLS handshake: Done once it completed, WouldBlock while it waits on the peer.
  Io handshake();
  bool tls() const { return ssl_ != nullptr; }
  // Whether the TLS layer waits to write before it can go on (for the server's poll set).
  bool wantsWrite() const { return wantWrite_; }
  SSL* ssl() const { return ssl_; }

  Io read(uint8_t* into, size_t size);
  Io write(const uint8_t* from, size_t size);
  int fd() const { return fd_; }

 private:
  Io sslResult(int result, const char* what);
  int fd_;
  SSL* ssl_ = nullptr;
  bool wantWrite_ = false;
};

// After a write of an output buffer whose first `sent` bytes have gone: empties it once all went, or drops
// what went once that is more than half of it, so that a steady stream to a slow peer does not grow it.
inline void dropSent(std::vector<uint8_t>& buffer, size_t& sent) {
  if (sent == buffer.size()) {
    buffer.clear();
    sent = 0;
  } else if (sent > buffer.size() / 2) {
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(sent));
    sent = 0;
  }
}

// The text of OpenSSL's error queue (emptied), or `fallback`.
std::string takeSslErrors(const char* fallback);

}  // namespace netwire
