/*
 * Registers builder callbacks for two scenes that exist as code, so loading "Loader" again during
 * a restart builds a fresh Game object.
 */
#include "shell/boot/BuiltInScenes.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "shell/boot/Game.h"

namespace shell {

void registerBuiltInScenes() {
  engine::SceneManager::registerBuiltInScene("Loader", [](engine::Scene& scene) {
    // Objects name their scene explicitly, since a restart loads "Loader" additively beside
    // "ReLoader".
    auto* camera = engine::GameObject::Create("Main Camera", &scene);
    camera->AddComponent<engine::Camera>()->setMainCamera(true);
    engine::GameObject::Create("Game", &scene)->AddComponent<Game>();
  });
  engine::SceneManager::registerBuiltInScene("ReLoader", [](engine::Scene&) {});
}

}  // namespace shell
