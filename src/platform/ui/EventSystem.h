#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/EventData.h"
#include "platform/ui/PointerInput.h"

namespace ui {

// Turns pointer input into UI events and keeps the selected object. Every frame the current event
// system (the one enabled last) brings the canvases up to date, casts each pointer (the mouse, or the
// fingers while any touch the screen) and sends enter, exit, down, up, click, drag and drop events.
class EventSystem : public engine::Component {
 public:
  EventSystem();
  ~EventSystem() override;

  // The event system that processes input; nullptr when none is enabled.
  static EventSystem* current();

  // Pixels a press must move before it counts as a drag (default 10).
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void setPixelDragThreshold(int pixels);

  engine::GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Sends Deselect to the old selection and Select to the new one; a call made from inside a
  // Select/Deselect handler is refused with an error log.
  void SetSelectedGameObject(engine::GameObject* selected, BaseEventData* eventData = nullptr);
  bool alreadySelecting() const { return selecting_; }

  // Every hit of every raycaster under the pointer, front to back.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  // Whether the pointer (the mouse by default) is over a UI object.
  bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouseLeft) const;

  PointerInput& input() { return *input_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::shared_ptr<engine::Component> clone() const override;

 private:
  int pixelDragThreshold_ = 10;
  engine::Ref<engine::GameObject> selected_;
  bool selecting_ = false;
  uint64_t enableSerial_ = 0;
  std::unique_ptr<PointerInput> input_;
};

}  // namespace ui
