#pragma once

#include <cstdint>

namespace engine {

// How a scene object is treated by tools: hidden from the scene tree, left out when a scene is saved.
enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1,
  DontSave = 2,
  HideAndDontSave = HideInHierarchy | DontSave,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool hasFlag(HideFlags flags, HideFlags flag) { return (flags & flag) == flag; }

}  // namespace engine
