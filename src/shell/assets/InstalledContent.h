#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/assets/XChecklist.h"

namespace shell {

// Whether the installed content can run whole, checked before the installed checklist becomes current:
// every file it places in persistent storage is there (as a regular file in a "bundle" or "scripts"
// folder), every file it places in the application package is still there (a package rebuilt under the
// same version may lack them), and none of its files is recorded as damaged. Files found missing are
// recorded as damaged, so that the next update fetches them. One listing per folder and one lookup per
// record: no file-system call per record.
//
// A check that found the content whole leaves a stamp in persistent storage ("content_checked"): the
// modification times and sizes of the installed checklist and of the four content folders. While the
// stamp still matches and nothing is recorded as damaged, no folder changed its entries since, so the
// listing is not repeated: a boot pays a few stat calls.
class InstalledContent {
 public:
  static constexpr std::string_view kStampFileName = "content_checked";

  // Why the installed content is not whole, or empty when it is.
  static std::string Check(const XChecklist& installed);

 private:
  // Folders that changed less than this long before a check are checked again next time.
  static constexpr int64_t kSettledNanoseconds = 100'000'000;
  // The stamp of the folders now, and the newest modification time in it.
  static std::string _Stamp(int64_t& newestNanoseconds);
  static std::string _ListAndCheck(const XChecklist& installed);
};

}  // namespace shell
