#pragma once

#include "platform/engine/Color.h"
#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/Vectors.h"
#include "platform/render/Rect.h"
#include "platform/ui/EventData.h"
#include "platform/ui/Selectable.h"

// Small records that Lua holds by value (copied into the userdata), like the vectors: include this
// header wherever one of them crosses into Lua, so every use agrees on how it is stored.
namespace luavm {
template <>
struct IsValueType<engine::Color> : std::true_type {};
template <>
struct IsValueType<render::Rect> : std::true_type {};
template <>
struct IsValueType<ui::RaycastResult> : std::true_type {};
template <>
struct IsValueType<ui::ColorBlock> : std::true_type {};
}  // namespace luavm
