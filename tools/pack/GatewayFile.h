#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/PackError.h"
#include "shell/core/Defines.h"

namespace pack {

// The gateway file at the content server's root, made from the project's gateway.json (or a default
// one) with "resVersion" set to the content version.
class GatewayFile {
 public:
  // The name the shell asks the gateway root for.
  static constexpr std::string_view FileName = shell::Defines::GatewayFileName;
  static constexpr std::string_view SourceFileName = "gateway.json";

  // From `src`/gateway.json when there is one; none with the problem added to `errors`.
  static std::optional<std::string> Make(const std::filesystem::path& src, std::int32_t version,
                                         std::vector<PackError>& errors);
  // From a gateway text (none: the default document). The top-level "resVersion" is set (first in the
  // document); values inside sections stay as written, so a section can hold a device or channel back.
  // Missing "Android" and "iOS" sections are added empty: a client that no other section names selects
  // its platform's, and fails without one.
  static std::optional<std::string> Make(const std::optional<std::string>& source, std::int32_t version,
                                         std::string& error);
};

}  // namespace pack
