// A bundle file: the name prefix (its length from the first byte's bundle name) and the archive behind
// it, opened and every asset in it loaded; any bytes open or fail with a reason, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    engine::Debug::setConsoleOutput(false);
    return "/tmp/bundle_fuzzer." + std::to_string(::getpid());
  }();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!engine::files::writeAtomic(path, bytes)) return 0;
  // Packed bundles start with their name in UTF-16LE: read it back up to the first NUL code unit.
  std::string name;
  for (size_t i = 0; i + 1 < bytes.size() && (bytes[i] != 0 || bytes[i + 1] != 0); i += 2) name += bytes[i];
  for (uint64_t offset : {engine::BundlePrefix::length(name), uint64_t{0}}) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(path, offset, &error);
    if (!bundle) continue;
    int loads = 0;
    for (const auto& asset : bundle->GetAllAssetNames()) {
      if (++loads > 32) break;
      bundle->LoadAsset(asset);
    }
    bundle->Unload(true);
    break;
  }
  return 0;
}
