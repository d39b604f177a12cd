#pragma once

#include <glm/glm.hpp>

#include "platform/ui/EventHandlers.h"
#include "shell/lua/LuaBridgeBase.h"

namespace shell {

// A bridge on a scene object that Lua drags with a finger: a pointer going down on it begins the drag,
// every frame while it is held and a finger is on the screen raises OnDrag with that finger's screen
// position, and the pointer coming up ends it. Held with the mouse (no touches) it begins and ends but
// never drags.
class LuaBridgeDragable3D : public LuaBridgeBase, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
 public:
  // The world point under `ScreenPoint` at the depth of `pos` as the main camera sees it; `pos` itself
  // when there is no main camera.
  static glm::vec3 ScreenPointToWorldPoint(const glm::vec2& ScreenPoint, const glm::vec3& pos);

  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void Update() override;

  bool isDraging = false;
};

}  // namespace shell
