#pragma once

#include <cstdint>
#include <string>

#include "pack/PackResult.h"

namespace pack {

// Packs the content project `src` (content.json, lua/, assets/, optional gateway.json) into
// `out`/package (what the application package ships) and `out`/server (what the content server serves).
// Every error found is reported, each with its file; when there is any, nothing in `out` changes. The
// same input gives byte-identical trees.
//
// With a signing key (an Ed25519 private key in PEM), the server's checklist records carry the SHA-256
// of their files, and the gateway file and the server checklist get their signature files beside them;
// the signatures bear `signedAt` (seconds since 1970 UTC), so only those files differ between two runs.
struct SigningKey {
  std::string privatePem;
  std::int64_t signedAt = 0;
};
PackResult packContent(const std::string& src, const std::string& out, const SigningKey* signing = nullptr);

}  // namespace pack
