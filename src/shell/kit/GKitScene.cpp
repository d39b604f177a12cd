// GKit's UI, input and scene utilities.
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Text.h"
#include "shell/kit/GKit.h"

namespace shell {

std::optional<bool> GKit::RayCastUI(float x, float y, std::string* error) {
  engine::GameObject* canvas = engine::GameObject::Find("UI/Canvas");
  engine::GameObject* events = engine::GameObject::Find("UI/EventSystem");
  ui::GraphicRaycaster* raycaster = canvas ? canvas->GetComponent<ui::GraphicRaycaster>() : nullptr;
  ui::EventSystem* system = events ? events->GetComponent<ui::EventSystem>() : nullptr;
  if (!raycaster || !system) {
    if (error)
      *error = !canvas   ? "there is no UI/Canvas"
               : !events ? "there is no UI/EventSystem"
               : !raycaster ? "UI/Canvas has no GraphicRaycaster"
                            : "UI/EventSystem has no EventSystem";
    return std::nullopt;
  }
  ui::PointerEventData data(system);
  data.position = {x, y};
  std::vector<ui::RaycastResult> hits;
  raycaster->Raycast(data, hits);
  if (hits.empty() || !hits.front().gameObject) return false;
  return hits.front().gameObject->name().find("Template") == std::string::npos;
}

glm::vec3 GKit::GetLastTouchPostion() {
  if (engine::Input::touchCount() == 0) return {-10000.0f, -10000.0f, -10000.0f};
  glm::vec2 p = engine::Input::GetTouch(0).position;
  return {p.x, p.y, 0.0f};
}

int32_t GKit::TMPFindIntersectingLink(ui::Text& text, glm::vec3 position, const engine::Camera* camera) {
  glm::vec2 point(position);
  if (camera) {
    // A camera canvas: the screen point through that camera's orthographic view.
    render::View view = render::Renderer::viewOf(camera, engine::Screen::width(), engine::Screen::height());
    if (!(view.pixelsPerUnit > 0)) return -1;
    point = (point - glm::vec2(view.width, view.height) * 0.5f) / view.pixelsPerUnit + view.centre;
  }
  return text.linkIndexAt(point);
}

bool GKit::ParticleSystemUseUnscaledTime(const engine::ParticleSystem& system) { return system.main().useUnscaledTime; }

}  // namespace shell
