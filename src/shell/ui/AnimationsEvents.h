#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/luavm/Function.h"

namespace shell {

// Turns animation events placed on clips into calls of a Lua callback: (type, 1) when an animation
// starts, (type, 0) when it stops.
class AnimationsEvents : public engine::Component {
 public:
  void startAniEvent(int32_t type);
  void stopAniEvent(int32_t type);

  luavm::Function<void(int32_t, int32_t)> eventCallBack;
};

}  // namespace shell
