#pragma once

namespace tween {

// Describes the tween library for Lua: CS.Tweens (Scale, Rotate, LocalRotate, NewSequence, Kill, KillAll,
// the Ease and LoopType enumerations) and the tweens it returns (chainable SetEase, SetLoops, SetDelay,
// SetUnscaledTime, OnComplete, Kill, Complete; a sequence's Append, Join, Insert, AppendInterval).
void registerTweenClasses();

}  // namespace tween
