/*
 * Moves bytes over a non-blocking socket, directly or through an OpenSSL session, and reports each
 * outcome as an Io. For TLS, startTls() comes first and handshake() is repeated while it answers
 * WouldBlock; read() and write() are then called just as in the clear. OpenSSL reaches the socket
 * through a custom BIO, and sslResult() maps its error codes to the statuses of the plain path.
 */
#include "wire/Stream.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace netwire {
namespace {

// A socket BIO that writes with MSG_NOSIGNAL, so a peer that went away gives an error, never SIGPIPE:
// the library must not change how the host process handles signals.
int bioWrite(BIO* bio, const char* data, int size) {
  // OpenSSL tells a wait from a real error by these flags, so they are cleared before each
  // transfer and set again just for errors that a later attempt can get past.
  BIO_clear_retry_flags(bio);
  const ssize_t sent = ::send(static_cast<int>(BIO_get_fd(bio, nullptr)), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
  return static_cast<int>(sent);
}

int bioRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t got = ::recv(static_cast<int>(BIO_get_fd(bio, nullptr)), data, static_cast<size_t>(size), 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(got);
}

const BIO_METHOD* socketMethod() {
  // The initialiser runs once, even with several threads, and all sessions share the resulting
  // method for the life of the process.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "socket without SIGPIPE");
    const BIO_METHOD* base = BIO_s_socket();
    BIO_meth_set_write(m, bioWrite);
    BIO_meth_set_read(m, bioRead);
    // Control, creation and destruction come from the stock socket BIO, so BIO_set_fd() and
    // BIO_get_fd() work as usual.
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
    BIO_meth_set_create(m, BIO_meth_get_create(base));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
    return m;
  }();
  return method;
}

}  // namespace

std::string takeSslErrors(const char* fallback) {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text.empty() ? fallback : text;
}

Stream::~Stream() {
  // SSL_free() also frees the BIO, but BIO_NOCLOSE leaves the descriptor to the close() below.
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
}

bool Stream::startTls(SSL_CTX* ctx, bool server, const std::string& hostName, std::string& error) {
  ssl_ = SSL_new(ctx);
  BIO* bio = ssl_ ? BIO_new(socketMethod()) : nullptr;
  if (!bio) {
    error = takeSslErrors("SSL_new failed");
    return false;
  }
  BIO_set_fd(bio, fd_, BIO_NOCLOSE);
  SSL_set_bio(ssl_, bio, bio);
  // A partial write lets the caller advance by what was taken. The moving buffer mode lets a retry
  // pass the same bytes from another address, as happens when the output buffer grows or
  // dropSent() shifts it between attempts.
  SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (server) {
    SSL_set_accept_state(ssl_);
  } else {
    SSL_set_connect_state(ssl_);
    if (!hostName.empty() && SSL_set_tlsext_host_name(ssl_, hostName.c_str()) != 1) {
      error = takeSslErrors("cannot set the server name");
      return false;
    }
  }
  return true;
}

Io Stream::sslResult(int result, const char* what) {
  wantWrite_ = false;
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return {Io::WouldBlock};
    case SSL_ERROR_WANT_WRITE: wantWrite_ = true; return {Io::WouldBlock};
    case SSL_ERROR_ZERO_RETURN: return {Io::Closed};
    case SSL_ERROR_SYSCALL:
      ERR_clear_error();
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Io::WouldBlock};
      if (result == 0 || errno == 0 || errno == ECONNRESET || errno == EPIPE) return {Io::Closed};
      return {Io::Failed, 0, std::string(what) + ": " + std::strerror(errno)};
    default: return {Io::Failed, 0, takeSslErrors(what)};
  }
}

Io Stream::handshake() {
  ERR_clear_error();
  // sslResult() judges by the thread's error queue and errno, so both are cleared before each TLS
  // call; a leftover from an earlier failure would otherwise be taken for this one's.
  errno = 0;
  const int result = SSL_do_handshake(ssl_);
  if (result == 1) {
    wantWrite_ = false;
    return {Io::Done};
  }
  return sslResult(result, "TLS handshake");
}

Io Stream::read(uint8_t* into, size_t size) {
  if (ssl_) {
    ERR_clear_error();
    errno = 0;
    size_t got = 0;
    if (SSL_read_ex(ssl_, into, size, &got) == 1) return {Io::Done, got};
    return sslResult(0, "TLS read");
  }
  for (;;) {
    const ssize_t got = ::recv(fd_, into, size, 0);
    if (got > 0) return {Io::Done, static_cast<size_t>(got)};
    // size must not be 0, since recv() would then also return 0 and look like the peer's end of
    // stream.
    if (got == 0) return {Io::Closed};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Io::WouldBlock};
    if (errno == ECONNRESET) return {Io::Closed};
    return {Io::Failed, 0, std::string("read: ") + std::strerror(errno)};
  }
}

Io Stream::write(const uint8_t* from, size_t size) {
  if (ssl_) {
    ERR_clear_error();
    errno = 0;
    size_t sent = 0;
    if (SSL_write_ex(ssl_, from, size, &sent) == 1) return {Io::Done, sent};
    return sslResult(0, "TLS write");
  }
  for (;;) {
    const ssize_t sent = ::send(fd_, from, size, MSG_NOSIGNAL);
    // A short count is still Done; the caller sends the rest, starting at the returned byte count.
    if (sent >= 0) return {Io::Done, static_cast<size_t>(sent)};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Io::WouldBlock};
    if (errno == EPIPE || errno == ECONNRESET) return {Io::Closed};
    return {Io::Failed, 0, std::string("write: ") + std::strerror(errno)};
  }
}

}  // namespace netwire
