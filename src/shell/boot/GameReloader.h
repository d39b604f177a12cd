#pragma once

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

  // Starts a restart unless one is in progress; `ignore` is not used.
  static void RestartGame(const std::optional<std::vector<std::string>>& ignore = std::nullopt);
  static bool inProgress() { return static_cast<bool>(goReloader); }

  static engine::Ref<engine::GameObject> goReloader;

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task restart();
};

}  // namespace shell
