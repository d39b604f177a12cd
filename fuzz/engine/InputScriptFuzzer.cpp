// Scripted input files come from outside the process: any bytes must give a script or an error, never a
// crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto script = engine::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (script) (void)script->lastFrame();
  return 0;
}
