#pragma once

#include "platform/engine/EnumNames.h"

namespace shell {

// Which bridge component LuaBridgeBase.Bind attaches.
enum class LuaBridgeType { Base = 0, Application = 1, DragableUI = 2, Dragable3D = 3 };
inline constexpr auto kLuaBridgeTypeNames = engine::enumNames<LuaBridgeType>({{"Base", LuaBridgeType::Base}, {"Application", LuaBridgeType::Application}, {"DragableUI", LuaBridgeType::DragableUI}, {"Dragable3D", LuaBridgeType::Dragable3D}});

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
inline constexpr auto kBehaviourFuncNames = engine::enumNames<BehaviourFunc>({
    {"Start", BehaviourFunc::Start},
    {"OnDestroy", BehaviourFunc::OnDestroy},
    {"Update", BehaviourFunc::Update},
    {"OnApplicationFocus", BehaviourFunc::OnApplicationFocus},
    {"OnApplicationPause", BehaviourFunc::OnApplicationPause},
    {"OnApplicationQuit", BehaviourFunc::OnApplicationQuit},
    {"OnBeginDrag", BehaviourFunc::OnBeginDrag},
    {"OnDrag", BehaviourFunc::OnDrag},
    {"OnEndDrag", BehaviourFunc::OnEndDrag},
    {"OnAnimatorStateEnter", BehaviourFunc::OnAnimatorStateEnter},
    {"OnAnimatorStateExit", BehaviourFunc::OnAnimatorStateExit},
    {"Max", BehaviourFunc::Max},
});

}  // namespace shell
