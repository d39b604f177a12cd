#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/TaskRunner.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Function.h"

namespace engine {
class GameObject;
}

namespace shell {

// The boot component of the built-in scene "Loader": boots the shell when it starts, ticks the Lua
// environment and forwards the Android back key every frame, and owns the one Lua environment.
class Game : public engine::TaskRunner {
 public:
  using NetworkMsgFunction = luavm::Function<void(std::string, int32_t, bool)>;

  static std::unique_ptr<luavm::Env> currentLuaEnv;
  static std::optional<NetworkMsgFunction> luaNetworkMsg;

  // Why the last boot failed (no Lua environment, the entry module failed), or nothing.
  static std::optional<std::string> bootError;
  // How many Lua environments the boots have created (a restart knows by it when the new one runs).
  static inline uint64_t luaEnvironmentsCreated = 0;

  // The feature switches the boot sets to true.
  static const std::vector<const char*> FeatureSwitches;

  // The built-in coroutine chunk that lets Lua coroutines wait on host waits (x_coroutine, Yield).
  static const char* const CoroutineChunk;

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  static void initLua();
  // What the boot puts into a new environment before the entry module: the version code, the feature
  // flags and the coroutine chunk. The error, when the chunk fails.
  static std::optional<std::string> prepareGlobals(luavm::Env& env, int32_t versionCode);
  static void OnNetworkMsg(const std::string& msg, int32_t code, bool isReconnect);
  // Drops the shell's shared state before the boot runs again.
  static void Cleanup();
  // End of the process: disposes the Lua environment while everything it references still exists.
  static void shutdown();
  // The teardown's steps and the end of the environment, so that the next boot starts as in a new process.
  static void reset();

  // The containers made by the boot for the effect and audio managers.
  engine::Ref<engine::GameObject> effectsContainer;
  engine::Ref<engine::GameObject> soundsContainer;

 private:
  engine::Task boot();
  // Steps 1-8 of the boot, in the frame the component starts.
  void prepare();
  // Runs a step of the boot; false once the boot has failed (an exception is a failed boot).
  static bool bootStep(const std::function<void()>& step);
  static void failBoot(std::string reason);
};

}  // namespace shell
