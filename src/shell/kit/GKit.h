#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/kit/DateTime.h"

namespace shell {

// Small services the Lua content cannot do by itself: version numbers and clocks.
class GKit {
 public:
  // major * 1000000 + minor * 1000 + patch; none or empty gives 0. A part that is not a decimal integer
  // (digits only: no sign, no spaces, not empty, within 32 bits) gives none, for the caller to report.
  static std::optional<int32_t> ParseIdentifier(const std::optional<std::string>& version);

  // Whole seconds from 1970-01-01 00:00:00 to `d`, both taken as wall-clock values.
  static int32_t DateTimeToTimeStamp(DateTime d);
  static DateTime TimeStampToDateTime(int32_t t);
  // Low 32 bits of the UTC milliseconds since 1970.
  static uint32_t iclock();
  static int32_t ServerTime();

  static inline int32_t serverTimeOffset = 0;
};

}  // namespace shell
