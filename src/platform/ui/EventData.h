#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace ui {

class BaseRaycaster;
class EventSystem;

// What a raycaster found under a point.
struct RaycastResult {
  engine::Ref<engine::GameObject> gameObject;
  BaseRaycaster* module = nullptr;
  float distance = 0;
  int index = 0;         // position in the raycaster's own list
  int depth = 0;         // the graphic's drawing depth in its canvas (higher is in front)
  int sortingLayer = 0;  // sorting layer value of its canvas
  int sortingOrder = 0;
  // The raycaster's own ordering, filled in by the event system.
  float cameraDepth = 0;
  int sortOrderPriority = 0;
  int renderOrderPriority = 0;
  glm::vec3 worldPosition{0.0f};
  glm::vec2 screenPosition{0.0f};

  bool isValid() const { return module != nullptr && gameObject; }
  void Clear() { *this = RaycastResult{}; }
};

// The data every UI event carries. A handler may Use it to tell later handlers it was dealt with.
class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
  virtual ~BaseEventData() = default;

  EventSystem* eventSystem() const { return eventSystem_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  bool used() const { return used_; }
  // The event system's selected object (none without an event system).
  engine::GameObject* selectedObject() const;

 private:
  EventSystem* eventSystem_;
  bool used_ = false;
};

// One pointer (the mouse or a finger) as the event system tracks it from frame to frame.
class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };
  static constexpr auto kInputButtonNames = engine::enumNames<InputButton>(
      {{"Left", InputButton::Left}, {"Right", InputButton::Right}, {"Middle", InputButton::Middle}});
  // The mouse's pointer ids; fingers use their finger ids (0 and up).
  static constexpr int kMouseLeft = -1;
  static constexpr int kMouseRight = -2;
  static constexpr int kMouseMiddle = -3;

  using BaseEventData::BaseEventData;

  int pointerId = kMouseLeft;
  InputButton button = InputButton::Left;
  glm::vec2 position{0.0f};       // screen pixels, y up
  glm::vec2 delta{0.0f};          // since the last frame
  glm::vec2 pressPosition{0.0f};  // where the press began
  glm::vec2 scrollDelta{0.0f};
  double clickTime = 0;           // unscaled time of the last press
  int clickCount = 0;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool dragging = false;

  engine::Ref<engine::GameObject> pointerEnter;     // the object the pointer is over (deepest)
  engine::Ref<engine::GameObject> pointerPress;     // the object that took the press
  engine::Ref<engine::GameObject> lastPress;        // the object that took the previous press
  engine::Ref<engine::GameObject> rawPointerPress;  // the object under the press, handler or not
  engine::Ref<engine::GameObject> pointerDrag;      // the object that receives the drag
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The objects the pointer is inside of, from the entered one up to its ancestors.
  std::vector<engine::Ref<engine::GameObject>> hovered;

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
  engine::GameObject* enterEventCamera() const { return nullptr; }
};

}  // namespace ui
