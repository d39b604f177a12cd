#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Rect.h"

namespace ui {

// UI rectangles are the drawing layer's: x and y of the lower-left corner, width and height.
using Rect = render::Rect;

inline glm::vec2 rectMin(const Rect& r) { return {r.x, r.y}; }
inline glm::vec2 rectSize(const Rect& r) { return {r.width, r.height}; }
inline glm::vec2 rectCenter(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
inline Rect rectFromMinMax(glm::vec2 lo, glm::vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }

}  // namespace ui
