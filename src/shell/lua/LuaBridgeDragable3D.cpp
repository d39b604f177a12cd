/*
 * Turns pointer down and up callbacks into the Lua events that begin and end a drag, with Update
 * raising OnDrag in between from the first touch. The isDraging flag links the three: the
 * callbacks set and clear it, and Update tests it.
 */
#include "shell/lua/LuaBridgeDragable3D.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "shell/lua/PointerEventSnapshot.h"

namespace shell {

glm::vec3 LuaBridgeDragable3D::ScreenPointToWorldPoint(const glm::vec2& ScreenPoint, const glm::vec3& pos) {
  const engine::Camera* camera = engine::Camera::main();
  const engine::Transform* view = camera ? camera->transform() : nullptr;
  if (!view) return pos;
  const glm::vec3 eye = view->position(), forward = view->forward();
  const float depth = glm::length(forward * glm::dot(pos - eye, forward));  // along the view axis
  // The engine's cameras are orthographic: the viewport spans twice the orthographic size in height.
  const float width = static_cast<float>(engine::Screen::width()), height = static_cast<float>(engine::Screen::height());
  // Pixels become -1 to 1 about the screen's centre. At 1920 by 1080 with orthographic size 5, x =
  // 1440 gives 0.75, then 0.5 of a half width of about 8.89: 4.44 units to the right.
  const glm::vec2 viewport(ScreenPoint.x / width, ScreenPoint.y / height);
  const float halfHeight = camera->orthographicSize(), halfWidth = halfHeight * (width / height);
  return eye + forward * depth + view->right() * ((viewport.x * 2 - 1) * halfWidth) +
         view->up() * ((viewport.y * 2 - 1) * halfHeight);
}

void LuaBridgeDragable3D::OnPointerDown(ui::PointerEventData& eventData) {
  // Set before the call, so Lua reads it as true inside OnBeginDrag.
  isDraging = true;
  CallLuaBindFunc(BehaviourFunc::OnBeginDrag, snapshotOf(eventData));
}

void LuaBridgeDragable3D::OnPointerUp(ui::PointerEventData& eventData) {
  isDraging = false;
  CallLuaBindFunc(BehaviourFunc::OnEndDrag, snapshotOf(eventData));
}

void LuaBridgeDragable3D::Update() {
  if (isDraging && engine::Input::touchCount() > 0)
    CallLuaBindFunc(BehaviourFunc::OnDrag, engine::Input::GetTouch(0).position);
}

}  // namespace shell
