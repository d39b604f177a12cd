/*
 * Decides whether a TLS server is accepted, either by pinned public keys or by certificate chain
 * and host name. configure() parses the settings, context() builds the client context from them,
 * prepare() sets the name check before the handshake and accepts() compares the key after it. With
 * pins present, the chain and name checks are off and accepts() alone decides.
 */
#include "src/Trust.h"

#include <arpa/inet.h>

#include <cstring>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "wire/Stream.h"

namespace networkdll {
namespace {

std::string trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool decodePin(const std::string& text, std::array<uint8_t, 32>& pin) {
  // A SHA-256 in base64 is 44 characters, the last one padding.
  if (text.size() != 44) return false;
  unsigned char out[33];
  // EVP_DecodeBlock counts the padding as data: 44 characters give 33 bytes, of which the last
  // comes from the padding and is left out of the copy.
  if (EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(text.data()), 44) != 33) return false;
  std::memcpy(pin.data(), out, 32);
  return true;
}

}  // namespace

Trust::~Trust() { SSL_CTX_free(context_); }

void Trust::configure(const std::string& seed) {
  // Loading the trusted certificates is the costly part of a connect: it is done once per configuration.
  SSL_CTX_free(context_);
  // Cleared so that the next context() builds a new one and the destructor does not free the old
  // one again.
  context_ = nullptr;
  pins_.clear();
  caFile_.clear();
  error_.clear();
  size_t at = 0;
  // For "a;b" the items start at 0 and 2, and the position then becomes 4, past the size of 3. A
  // trailing ";" gives one more, empty item, which is skipped.
  while (at <= seed.size()) {
    size_t end = seed.find(';', at);
    if (end == std::string::npos) end = seed.size();
    const std::string item = trim(seed.substr(at, end - at));
    at = end + 1;
    if (item.empty()) continue;
    if (item.rfind("sha256//", 0) == 0) {
      std::array<uint8_t, 32> pin{};
      if (!decodePin(item.substr(8), pin)) {
        error_ = "initCrypto: \"" + item + "\" is not a base64 SHA-256";
        break;
      }
      pins_.push_back(pin);
    } else if (item.rfind("cafile:", 0) == 0 && item.size() > 7) {
      // If several CA files are given, the last one counts.
      caFile_ = item.substr(7);
    } else {
      error_ = "initCrypto: unknown item \"" + item + "\" (expected sha256//BASE64 or cafile:PATH)";
      break;
    }
  }
  // One bad item voids the whole text. context() then refuses with error_, so a mistyped pin does
  // not fall back to ordinary chain verification.
  if (!error_.empty()) pins_.clear(), caFile_.clear();
}

SSL_CTX* Trust::context(std::string& why) {
  if (!error_.empty()) {
    why = error_;
    return nullptr;
  }
  // The context stays owned by this object; callers must not free it.
  if (context_) return context_;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    why = netwire::takeSslErrors("SSL_CTX_new failed");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
  if (!pins_.empty()) {
    // The pin is the whole trust: a self-signed server key is fine as long as it is the pinned one.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    return context_ = ctx;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  const bool loaded = caFile_.empty() ? SSL_CTX_set_default_verify_paths(ctx) == 1
                                      : SSL_CTX_load_verify_locations(ctx, caFile_.c_str(), nullptr) == 1;
  if (!loaded) {
    why = netwire::takeSslErrors(("cannot load the trusted certificates " + caFile_).c_str());
    // A context that failed to load is not kept, so the next connect tries the files again.
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return context_ = ctx;
}

bool Trust::prepare(SSL* ssl, const std::string& host, std::string& why) const {
  if (!pins_.empty()) return true;
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  in6_addr ip6{};
  in_addr ip4{};
  const bool ip = inet_pton(AF_INET, host.c_str(), &ip4) == 1 || inet_pton(AF_INET6, host.c_str(), &ip6) == 1;
  // Certificates list IP addresses and DNS names separately, so each kind of host needs its own
  // check.
  const int set = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  if (set != 1) why = "cannot check the server's name " + host;
  return set == 1;
}

bool Trust::accepts(SSL* ssl, std::string& why) const {
  if (pins_.empty()) return true;
  X509* cert = SSL_get1_peer_certificate(ssl);
  if (!cert) {
    why = "the server sent no certificate";
    return false;
  }
  unsigned char* der = nullptr;
  // OpenSSL allocates the buffer, since der starts as null, and it is released with OPENSSL_free
  // below. The encoding covers the key with its algorithm, not the whole certificate, so a renewed
  // certificate with the same key still matches.
  const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
  X509_free(cert);
  if (size <= 0) {
    why = "cannot read the server's public key";
    return false;
  }
  std::array<uint8_t, 32> hash{};
  unsigned int hashSize = 0;
  EVP_Digest(der, static_cast<size_t>(size), hash.data(), &hashSize, EVP_sha256(), nullptr);
  OPENSSL_free(der);
  for (const auto& pin : pins_)
    if (pin == hash) return true;
  why = "the server's public key is not the pinned one";
  return false;
}

}  // namespace networkdll
