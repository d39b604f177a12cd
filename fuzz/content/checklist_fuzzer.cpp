// The checklist reader: any bytes make a checklist or a logged refusal, never a crash; reading the same
// bytes from a file gives the same answer; a checklist read back from its own save is the same checklist.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/engine/Debug.h"
#include "shell/assets/XChecklist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    engine::Debug::setConsoleOutput(false);
    return "/tmp/checklist_fuzzer." + std::to_string(::getpid());
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto checklist = shell::XChecklist::CreateFromData(text);
  // A plain write: the harness needs the bytes in a file, not their safety on disk.
  if (std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size))) {
    auto fromFile = shell::XChecklist::CreateFromFile(path);
    if (!fromFile != !checklist) std::abort();  // the text and the file reader agree
    if (fromFile && fromFile->ToConfig().ToJson(false) != checklist->ToConfig().ToJson(false)) std::abort();
  }
  if (!checklist) return 0;
  checklist->GetBundleNameByAsset("Assets/Art/UI/Login.png");
  checklist->FindPackBySprite("Assets/ArtRes/Images/icons/a.png");
  const std::string saved = checklist->ToConfig().ToJson(false);
  auto again = shell::XChecklist::CreateFromData(saved);
  if (!again || again->ToConfig().ToJson(false) != saved) std::abort();  // the round trip must hold
  return 0;
}
