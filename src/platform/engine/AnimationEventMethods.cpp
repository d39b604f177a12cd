/*
 * Keeps one flat list of callable methods and, for an event, tries each entry against each live,
 * enabled component of the object.
 */
#include "platform/engine/AnimationEventMethods.h"

#include <vector>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/GameObject.h"

namespace engine {

namespace {

struct MethodEntry {
  std::type_index type;
  std::string name;
  std::function<bool(const Component&)> isType;
  AnimationEventMethods::Method method;
};

std::vector<MethodEntry>& methods() {
  static std::vector<MethodEntry> m;
  return m;
}

}  // namespace

void AnimationEventMethods::add(std::type_index type, std::string name, std::function<bool(const Component&)> isType,
                                Method method) {
  // Dropping the old entry first keeps one per type and name, so an event does not call it twice.
  std::erase_if(methods(), [&](const MethodEntry& m) { return m.type == type && m.name == name; });
  methods().push_back({type, std::move(name), std::move(isType), std::move(method)});
}

bool AnimationEventMethods::invoke(GameObject& object, const AnimationEvent& event) {
  bool found = false;
  auto components = object.components();  // a method may add or remove components
  for (const auto& c : components) {
    // Tested at each turn because a method called earlier in the loop may have destroyed or
    // disabled this component.
    if (c->destroyed() || !c->enabled()) continue;
    for (const MethodEntry& m : methods()) {
      // The type test is a dynamic_cast for entries from the template add, so a method registered
      // for a base class also serves derived components.
      if (m.name != event.functionName || !m.isType(*c)) continue;
      found = true;
      m.method(*c, event);
      if (object.destroyed()) return true;
    }
  }
  return found;
}

}  // namespace engine
