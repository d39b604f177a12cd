// The preferences file as the boot reads it: any content loads or is logged, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"

// Loading and the two typed reads only have to return; their results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set up on the first input only; the process id in the name keeps parallel fuzzer processes out
  // of each other's files.
  static const std::string folder = [] {
    engine::Debug::setConsoleOutput(false);
    std::string dir = "/tmp/preferences_fuzzer." + std::to_string(::getpid());
    engine::Application::setPersistentDataPath(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!engine::files::writeAtomic(shell::Defines::PreferencesFilePath(), bytes)) return 0;
  // The preferences are static and outlive one input, so without this a result could depend on the
  // input before it.
  shell::GamePrefs::reset();
  shell::GamePrefs::Load();
  shell::GamePrefs::GetInt("externalCheckListDependAppVersion", 0);
  shell::GamePrefs::GetString("name", "");
  return 0;
}
