/*
 * Finds cameras by walking the loaded scenes depth first, a parent's cameras before those of its
 * children. main picks from that same order, so hierarchy order decides between equals.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"

namespace engine {
namespace {

void collect(GameObject* object, std::vector<Camera*>& out) {
  // Ends the whole branch: below an inactive object nothing is active in the hierarchy either.
  if (!object->activeInHierarchy()) return;
  for (Camera* camera : object->GetComponents<Camera>())
    if (camera->enabled()) out.push_back(camera);
  Transform* t = object->transform();
  for (int i = 0; i < t->childCount(); ++i) collect(t->GetChild(i)->gameObject(), out);
}

}  // namespace

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Scene* active = SceneManager::GetActiveScene();
  for (GameObject* root : active->GetRootGameObjects()) collect(root, out);
  for (Scene* scene : SceneManager::loadedScenes())
    if (scene != active)
      for (GameObject* root : scene->GetRootGameObjects()) collect(root, out);
  return out;
}

Camera* Camera::main() {
  auto cameras = allCameras();
  // A marked camera beats unmarked ones found earlier, and depth() has no say in the choice.
  for (Camera* camera : cameras)
    if (camera->isMainCamera()) return camera;
  return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace engine
