#pragma once

#include <string>

#include "shell/assets/XChecklist.h"

namespace shell {

// Whether the installed content can run whole, checked before the installed checklist becomes current:
// every file it places in persistent storage is there (as a regular file in a "bundle" or "scripts"
// folder), every file it places in the application package is still there (a package rebuilt under the
// same version may lack them), and none of its files is recorded as damaged. Files found missing are
// recorded as damaged, so that the next update fetches them. One listing per folder and one lookup per
// record: no file-system call per record.
class InstalledContent {
 public:
  // Why the installed content is not whole, or empty when it is.
  static std::string Check(const XChecklist& installed);
};

}  // namespace shell
