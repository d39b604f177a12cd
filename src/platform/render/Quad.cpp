/*
 * Builds a quad from a rectangle, tests its numbers and measures its extent.
 */
#include "platform/render/Quad.h"

#include <algorithm>
#include <cmath>

namespace render {

Quad Quad::axisAligned(const Rect& r) {
  Quad q;
  // The order must match the one corners declares, because texture mapping depends on it.
  q.corners = {glm::vec2{r.x, r.y}, glm::vec2{r.x, r.yMax()}, glm::vec2{r.xMax(), r.yMax()},
               glm::vec2{r.xMax(), r.y}};
  return q;
}

bool Quad::finite() const {
  for (const auto& c : corners)
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
  if (!uv.finite()) return false;
  if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) || !std::isfinite(color.a))
    return false;
  return !clip || clip->finite();
}

Rect Quad::bounds() const {
  // Starting from a corner, not zero, keeps the origin out: x from 10 to 30 gives x 10, width 20.
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace render
