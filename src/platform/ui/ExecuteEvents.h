#pragma once

#include <vector>

#include "platform/ui/EventHandlers.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace ui {

// Sends UI events to the components of scene objects. Execute reaches only the given object; the
// hierarchy variant bubbles: it goes up from the object to the nearest one with a handler.
class ExecuteEvents {
 public:
  // Calls every enabled handler of `type` on `target`; whether there was one. A handler that throws is
  // logged and the others still run. A pointer event with data that is not pointer data is refused.
  static bool Execute(engine::GameObject* target, BaseEventData& data, EventType type);
  // Executes on the nearest object from `root` upwards that can handle `type`; that object, or nullptr.
  static engine::GameObject* ExecuteHierarchy(engine::GameObject* root, BaseEventData& data, EventType type);
  // The nearest object from `root` upwards that can handle `type`, or nullptr.
  static engine::GameObject* GetEventHandler(engine::GameObject* root, EventType type);
  // Whether `object` itself has an enabled handler of `type`.
  static bool CanHandle(const engine::GameObject* object, EventType type);
  static bool handles(const engine::Component& component, EventType type);
};

}  // namespace ui
