#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/EventData.h"

namespace ui {

// Finds what lies under a pointer for the event system. Enabled raycasters are listed while they are
// active; the event system asks each of them and orders the hits front to back.
class BaseRaycaster : public engine::Component {
 public:
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  // Orders raycasters: a higher priority's hits come first.
  virtual int sortOrderPriority() const { return 0; }
  virtual int renderOrderPriority() const { return 0; }
  virtual float eventCameraDepth() const { return 0; }

  static std::vector<BaseRaycaster*> all();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ui
