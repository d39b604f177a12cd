#pragma once

#include <functional>

namespace engine {

class Component;

// The components that are enabled in an active object, in the order they became so, and the ones that
// still wait for Start. The frame loop calls the per-frame hooks through it.
class Lifecycle {
 public:
  // Runs Awake (once) and OnEnable if the component is enabled; its object is active in the hierarchy.
  static void activate(Component& component);
  // Runs OnDisable if OnEnable ran.
  static void deactivate(Component& component);
  // Runs OnDisable (if enabled) and OnDestroy (if awake).
  static void destroy(Component& component);

  static void runStarts();
  static void runUpdates();
  static void runLateUpdates();
  static void runGUI();
  // Calls `hook` on every enabled component of an active object; exceptions are logged per component.
  static void forEachActive(const std::function<void(Component&)>& hook);
  // Calls `hook` on one component, logging a std::exception that escapes it instead of passing it on.
  static void guarded(Component& component, const char* hookName, const std::function<void(Component&)>& hook);

  // OnEnable ran and OnDisable did not since.
  static bool isTicking(const Component& component);
  // Marks a component as no longer listed among the enabled ones.
  static void forget(Component& component);

  static void reset();
};

}  // namespace engine
