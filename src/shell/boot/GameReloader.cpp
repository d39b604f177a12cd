#include "shell/boot/GameReloader.h"

#include "platform/engine/ProcessState.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Waits.h"
#include "platform/tween/Tweens.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/boot/Game.h"

namespace shell {

engine::Ref<engine::GameObject> GameReloader::goReloader;

void GameReloader::reset() {
  goReloader = {};
  _environmentsAtStart = 0;
  _restartAgain = false;
}

namespace {
[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("boot.GameReloader", engine::ProcessState::Stage::Shell, &GameReloader::reset);
}  // namespace

void GameReloader::RestartGame(const std::optional<std::vector<std::string>>&) {
  if (goReloader) {
    if (Game::luaEnvironmentsCreated != _environmentsAtStart) _restartAgain = true;
    return;
  }
  _restartAgain = false;
  _environmentsAtStart = Game::luaEnvironmentsCreated;
  auto* go = engine::GameObject::Create(ObjectName);
  engine::GameObject::DontDestroyOnLoad(go);
  goReloader = engine::refOf(go);
  go->AddComponent<GameReloader>();
}

void GameReloader::Start() {
  engine::TaskHandle task = StartCoroutine(restart());
  // However the restart ends (finished, failed, stopped), it is no longer in progress.
  task.onDone([self = engine::refOf(gameObject())] {
    if (goReloader == self) goReloader.reset();
    if (self) engine::Object::Destroy(self.get());
    if (_restartAgain) RestartGame();
  });
}

void GameReloader::OnDestroy() {
  if (goReloader.get() == gameObject()) goReloader.reset();
}

engine::Task GameReloader::restart() {
  co_await StartCoroutine(BundleRuntimeManager::Instance().WaitBundleAllLoaded());

  Game::Cleanup();
  // Callbacks that the teardown set off after it stopped the tweens (those of the frame tasks it stops)
  // may have started new ones: drop them too, keeping the library's frame hook for the next run.
  tween::Tweens::Reset(true);
  co_await engine::SceneManager::LoadSceneAsync("ReLoader", engine::LoadSceneMode::Single);
  co_await engine::Resources::UnloadUnusedAssets();

  if (Game::currentLuaEnv) {
    Game::currentLuaEnv->releaseCallbacks();
    Game::currentLuaEnv->dispose();
    Game::currentLuaEnv.reset();
  }
  co_await engine::SceneManager::LoadSceneAsync("Loader", engine::LoadSceneMode::Additive);

  engine::SceneManager::SetActiveScene(engine::SceneManager::GetSceneByName("Loader"));
  co_await engine::WaitForSeconds{1};

  // Content that has loaded a scene of its own in Single mode during the wait has replaced it already.
  if (engine::Scene* reloader = engine::SceneManager::GetSceneByName("ReLoader"); reloader && reloader->isLoaded())
    co_await engine::SceneManager::UnloadSceneAsync("ReLoader");
}

}  // namespace shell
