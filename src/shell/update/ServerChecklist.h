#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/assets/XChecklist.h"

namespace shell {

// The server checklist of an update, read and judged before anything is fetched. Besides what the
// checklist reader refuses, an update must not install a checklist that lacks its "bundles" or "scripts"
// list (absent or null: it would delete every downloaded file), names a bundle or script twice (it could
// never be loaded), or is of another version than the gateway announced (it would pin the device or
// download again at every start). With `requireDigests` (a signed checklist) every bundle and script
// record must carry the SHA-256 of its file. Touches nothing but its arguments: safe on a worker thread.
class ServerChecklist {
 public:
  static std::optional<XChecklist::XChecklistConfig> Read(std::string text, int32_t announcedVersion,
                                                         std::string& error, bool requireDigests = false);
};

}  // namespace shell
