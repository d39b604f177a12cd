/*
 * Defines the constants that need run-time construction and the paths that depend on engine
 * settings. Paths are built anew on every call, so a changed setting takes effect at once.
 */
#include "shell/core/Defines.h"

#include "platform/engine/Application.h"
#include "platform/engine/Files.h"

namespace shell {

const std::vector<std::string> Defines::LuaFileSearchPath = {"Assets/Lua"};
const std::vector<std::string> Defines::BuildInSceneList = {"Assets/Scenes/Loader.scene", "Assets/Scenes/ReLoader.scene"};
// The store ID and the script key come from macros set by the build.
const std::string Defines::AppleAppID = GS_IOS_STORE_ID;
const std::string Defines::ScriptKey = GS_SCRIPT_KEY;

std::string Defines::PersistentDataPath() { return engine::Application::persistentDataPath(); }
std::string Defines::StreamingAssetsPath() { return engine::Application::streamingAssetsPath(); }

std::string Defines::PreferencesFilePath() {
  return engine::files::join(PersistentDataPath(), PreferencesFileName);
}

std::string Defines::PersistentDataPathUrl() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android: return "file://" + PersistentDataPath();
    case engine::RuntimePlatform::IPhonePlayer:
    case engine::RuntimePlatform::OSXPlayer: return "file:///" + PersistentDataPath();
    default: return PersistentDataPath();
  }
}

}  // namespace shell
