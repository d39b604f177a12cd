// The asset entry decoder: the first byte picks the kind of entry (document, scene, image, sound,
// text), the rest is the entry's bytes; any bytes decode or fail with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/EntryDecoder.h"
#include "platform/engine/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const Names[] = {"assets/bundledres/a.prefab", "assets/bundledres/a.scene",
                                      "assets/bundledres/a.png",    "assets/bundledres/a.wav",
                                      "assets/bundledres/a.asset",  "assets/bundledres/a.txt"};
  static const bool quiet = (engine::Debug::setConsoleOutput(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const char* name = Names[data[0] % std::size(Names)];
  auto entry = engine::EntryDecoder::decode(name, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (entry.document) engine::EntryDecoder::referencedEntries(*entry.document);
  return 0;
}
