#pragma once

namespace shell {

// Which bridge component LuaBridgeBase.Bind attaches.
enum class LuaBridgeType { Base = 0, Application = 1, DragableUI = 2, Dragable3D = 3 };

// The events a bridge raises; Lua keys its function table by these numbers.
enum class BehaviourFunc {
  Start = 0,
  OnDestroy = 1,
  Update = 2,
  OnApplicationFocus = 3,
  OnApplicationPause = 4,
  OnApplicationQuit = 5,
  OnBeginDrag = 6,
  OnDrag = 7,
  OnEndDrag = 8,
  OnAnimatorStateEnter = 9,
  OnAnimatorStateExit = 10,
  Max = 11,
};

}  // namespace shell
