#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/TaskRunner.h"

namespace engine {
class GameObject;
}

namespace shell {

// Restarts the whole game in place: waits for bundle opens to settle, tears the shell's shared state
// down, disposes the Lua environment and loads "Loader" again, whose Game component boots anew.
class GameReloader : public engine::TaskRunner {
 public:
  static constexpr const char* ObjectName = "GameReloader";

  // Starts a restart; `ignore` is not used. A request while a restart has not yet started the new Lua
  // environment is part of that restart; a later one (the new content asking) runs once it has finished.
  // No restart under way, as a new process has it.
  static void reset();
  static void RestartGame(const std::optional<std::vector<std::string>>& ignore = std::nullopt);
  // A restart runs or waits to run.
  static bool inProgress() { return static_cast<bool>(goReloader) || _restartAgain; }

  static engine::Ref<engine::GameObject> goReloader;

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task restart();

  static inline uint64_t _environmentsAtStart = 0;  // Game::luaEnvironmentsCreated when the restart began
  static inline bool _restartAgain = false;
};

}  // namespace shell
