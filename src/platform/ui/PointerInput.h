#pragma once

#include <glm/vec2.hpp>

#include <map>
#include <memory>

#include "platform/ui/EventData.h"
#include "platform/ui/EventHandlers.h"

namespace ui {

class EventSystem;

// The pointer logic of the event system: one PointerEventData per pointer, carried from frame to frame,
// and the event sequence of presses, releases, moves and drags. Reads engine::Input: the fingers while
// any touch the screen, else the mouse's left button and position.
class PointerInput {
 public:
  explicit PointerInput(EventSystem& system) : system_(system) {}

  // One frame of input.
  void process();
  // Ends what every pointer was doing (exit, release without click, end drag): the event system is
  // going away or being disabled.
  void cancelAll();

  // A pointer by id; nullptr when it is not tracked.
  PointerEventData* pointer(int pointerId);
  const PointerEventData* pointer(int pointerId) const;

 private:
  std::shared_ptr<PointerEventData> data(int pointerId, bool& created);
  void castInto(PointerEventData& pointer);
  void press(PointerEventData& pointer);
  void release(PointerEventData& pointer, bool isTouch);
  void drag(PointerEventData& pointer);
  // Sends the up or end drag that ends what `pointer` was doing.
  void sendEnding(engine::GameObject* target, PointerEventData& pointer, EventType type);
  void exitAndEnter(PointerEventData& pointer, engine::GameObject* target);
  void processMouse();
  void processTouches();
  void deselectIfChanged(engine::GameObject* current, BaseEventData& data);

  EventSystem& system_;
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  // Set when the event system is turned off from inside a handler: this frame's processing ends.
  bool stopped_ = false;
  // The ending being sent: a cancel from inside its handler does not send it twice.
  struct Ending {
    const PointerEventData* pointer = nullptr;
    EventType type = EventType::PointerUp;
  } ending_;
  glm::vec2 lastMouse_{0.0f};
  bool mouseSeen_ = false;
};

}  // namespace ui
