#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace networkdll {

// How the client trusts a TLS server, from the text given to CConnectionMgr_initCrypto: items separated
// by ';', each "sha256//<base64 SHA-256 of the server's SubjectPublicKeyInfo>" (a pinned key; several
// allow a key rotation) or "cafile:<path of PEM certificates>". Nothing pinned: the certificate chain is
// verified against the CA file or the system's trust store, and its name against the host.
class Trust {
 public:
  Trust() = default;
  ~Trust();
  Trust(const Trust&) = delete;
  Trust& operator=(const Trust&) = delete;

  // Replaces the configuration; a text that does not parse leaves error() set until the next call.
  void configure(const std::string& seed);
  const std::string& error() const { return error_; }

  // The TLS 1.3 client context for this trust, made on first use and kept until the next configure()
  // (sessions hold their own reference), or nullptr with `why` set.
  SSL_CTX* context(std::string& why);
  // Sets the host name check on a new session (no pins only).
  bool prepare(SSL* ssl, const std::string& host, std::string& why) const;
  // After the handshake: whether the server's key is one of the pins (true when nothing is pinned).
  bool accepts(SSL* ssl, std::string& why) const;

 private:
  std::vector<std::array<uint8_t, 32>> pins_;
  std::string caFile_;
  std::string error_;
  SSL_CTX* context_ = nullptr;
};

}  // namespace networkdll
