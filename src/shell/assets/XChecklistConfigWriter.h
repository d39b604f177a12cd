#pragma once

#include <rapidjson/stringbuffer.h>

#include "shell/assets/XChecklistConfig.h"

namespace shell::checklist {

// Writes the checklist file: members in the format's order, every list present (empty ones as []),
// absent name lists as null, numbers in plain decimal.
class XChecklistConfigWriter {
 public:
  // Compact (no whitespace between tokens) or indented by two spaces.
  static void Write(const XChecklistConfig& config, bool pretty, rapidjson::StringBuffer& out);
};

}  // namespace shell::checklist
