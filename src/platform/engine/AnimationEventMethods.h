#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

struct AnimationEvent;
class GameObject;

// The methods that animation events may call, by component type and name. Component types register
// theirs beside their own registration. Main thread only.
class AnimationEventMethods {
 public:
  using Method = std::function<void(Component&, const AnimationEvent&)>;

  // Registering a type's method again replaces it.
  template <class T>
  static void add(std::string name, void (*method)(T&, const AnimationEvent&)) {
    add(std::type_index(typeid(T)), std::move(name),
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
        [method](Component& c, const AnimationEvent& e) { method(static_cast<T&>(c), e); });
  }
  static void add(std::type_index type, std::string name, std::function<bool(const Component&)> isType,
                  Method method);

  // Calls the event's method on every enabled component of `object` that has it; false when none has it.
  // Stops early if a call destroys the object.
  static bool invoke(GameObject& object, const AnimationEvent& event);
};

}  // namespace engine
