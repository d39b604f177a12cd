#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/luavm/ClassRegistry.h"

namespace luavm {

// GLM vectors cross into Lua as values (copied into the userdata), as CS.Vector2 and CS.Vector3.
template <>
struct IsValueType<glm::vec2> : std::true_type {};
template <>
struct IsValueType<glm::vec3> : std::true_type {};

// Describes Vector2 and Vector3: x, y (, z) and magnitude; + - * / unary minus, == and tostring;
// CS.Vector3(x, y, z) with missing components 0. Env::create calls it once.
void describeVectors();

}  // namespace luavm
