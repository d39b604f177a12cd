#pragma once

#include <functional>

namespace engine {

// Per-frame work of a layer above the engine (tweens, drawing) that runs in the frame loop without being
// a component: hooks added here run once per frame after the components' Update, in the order added.
// They outlive Player::reset, as component type registrations do. Main thread only.
class FrameHooks {
 public:
  using Hook = std::function<void()>;

  // Returns an id for remove().
  static int add(Hook hook);
  static void remove(int id);
  // Frame loop: runs every hook; a std::exception that escapes one is logged and the others still run.
  static void runAfterUpdate();
};

}  // namespace engine
