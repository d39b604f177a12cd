// The checklist reader: any bytes make a checklist or a logged refusal, never a crash; a checklist read
// back from its own save is the same checklist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/Debug.h"
#include "shell/assets/XChecklist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::Debug::setConsoleOutput(false), true);
  (void)quiet;
  auto checklist = shell::XChecklist::CreateFromData(std::string(reinterpret_cast<const char*>(data), size));
  if (!checklist) return 0;
  checklist->GetBundleNameByAsset("Assets/Art/UI/Login.png");
  checklist->FindPackBySprite("Assets/ArtRes/Images/icons/a.png");
  const std::string saved = checklist->ToConfig().ToJson(false);
  auto again = shell::XChecklist::CreateFromData(saved);
  if (!again || again->ToConfig().ToJson(false) != saved) std::abort();  // the round trip must hold
  return 0;
}
