#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Detached Ed25519 signatures of served content files. A signed file F is published with "F.sig" beside
// it, one JSON object: {"signedAt": <seconds since 1970 UTC>, "signature": "<Base64 of 64 bytes>"}. The
// signature covers a fixed label, the file's published name, the time stamp and the file's bytes, so a
// signature cannot be moved to another file or given another time. Readers that know nothing of
// signatures never ask for ".sig" files. Touches nothing but its arguments: safe on any thread.
class ContentSignature {
 public:
  static constexpr std::string_view kSuffix = ".sig";
  // The most bytes a signature file may have.
  static constexpr uint64_t kMaxFileBytes = 4096;

  struct KeyPair {
    std::string privatePem;  // PKCS#8
    std::string publicPem;   // SubjectPublicKeyInfo
    std::string publicBase64;  // the 32 raw bytes, the form the build setting takes
  };
  static std::optional<KeyPair> GenerateKeyPair(std::string& error);

  // The signature file for `bytes` published as `fileName`.
  static std::optional<std::string> Sign(std::string_view privateKeyPem, std::string_view fileName,
                                         std::string_view bytes, int64_t signedAt, std::string& error);

  // A public key given as PEM or as its 32 raw bytes in Base64; the raw bytes.
  static std::optional<std::string> ParsePublicKey(std::string_view text, std::string& error);

  // The signed time stamp when any of the raw public keys made the signature; none with `error` set.
  static std::optional<int64_t> Verify(const std::vector<std::string>& publicKeys, std::string_view fileName,
                                       std::string_view bytes, std::string_view signatureFile, std::string& error);
};

}  // namespace shell
