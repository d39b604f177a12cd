#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Task.h"

namespace shell {

// The public keys that served content must be signed with, and the checks an update makes with them.
// With no key set (the default build) nothing is checked and every update runs as without signatures.
// With one or more keys, the gateway file and the server checklist must come with a ".sig" file that one
// of the keys made (ContentSignature), every record of the server checklist must carry the SHA-256 of
// its file, and a gateway signed earlier than the last one accepted is refused, so a replayed old
// gateway cannot hold the device at old content. Main thread only.
class ContentTrust {
 public:
  // The file in persistent storage that keeps the time stamp of the last gateway accepted.
  static constexpr std::string_view kStateFileName = "content_trust";

  static bool Enabled() { return !_keys.empty(); }
  // Adds a trusted public key (PEM, or its 32 raw bytes in Base64); false with `error` set.
  static bool AddKey(std::string_view text, std::string& error);
  // Back to the keys of the build setting.
  static void ResetKeys();
  const static std::vector<std::string>& Keys() { return _keys; }

  // Fetches "<document URL>.sig" and checks that a trusted key signed `bytes` published as `fileName`.
  // For a gateway the signed time stamp must not be older than the last accepted one, which it then
  // becomes. `refusal` stays empty when the document is trusted, else says why.
  static engine::Task CheckDocument(std::string documentUrl, std::string fileName, std::string bytes, int32_t timeout,
                                    bool gateway, std::shared_ptr<std::string> refusal);

  // The signed time of the last gateway accepted, 0 when none was.
  static int64_t LastGatewaySignedAt();

 private:
  static bool _RecordGatewaySignedAt(int64_t signedAt, std::string& error);
  static std::string _StatePath();
  static std::vector<std::string> _BuildKeys();

  static inline std::vector<std::string> _keys = _BuildKeys();
};

}  // namespace shell
