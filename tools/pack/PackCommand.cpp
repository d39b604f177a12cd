/*
 * Runs the whole pack before printing anything, so the errors come out together in the order they
 * were collected; the success line relies on counts that are filled in only after the commit.
 */
#include "pack/PackCommand.h"

#include <cstdio>

#include "pack/PackContent.h"

namespace pack {

int packAndReport(const std::string& src, const std::string& out) {
  PackResult result = packContent(src, out);
  for (const auto& error : result.errors) std::fprintf(stderr, "error: %s\n", error.ToString().c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "pack: %zu error(s); %s left unchanged\n", result.errors.size(), out.c_str());
    return 1;
  }
  std::printf("packed version %d: %zu bundles, %zu scripts, %zu scenes into %s\n", result.version,
              result.bundleCount, result.scriptCount, result.sceneCount, out.c_str());
  return 0;
}

}  // namespace pack
