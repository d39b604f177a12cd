#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"

namespace render {
namespace {

// One line per frame is enough to point at the fault; a broken label would otherwise flood the log.
void logRefused() {
  static int64_t lastFrame = -1;
  int64_t frame = engine::Time::frameCount();
  if (frame == lastFrame) return;
  lastFrame = frame;
  engine::Debug::LogError("[DrawList.add] a quad with non-finite positions, texture coordinates or colour was left out");
}

// Twice the larger of the two triangles a quad is drawn as (the whole parallelogram when it is one).
float area(const Quad& q) {
  auto cross = [](glm::vec2 a, glm::vec2 b) { return std::fabs(a.x * b.y - a.y * b.x); };
  const auto& c = q.corners;
  return std::max(cross(c[3] - c[0], c[1] - c[0]), cross(c[3] - c[0], c[2] - c[0]));
}

}  // namespace

void DrawList::add(const Quad& quad) {
  if (!quad.finite()) {
    logRefused();
    return;
  }
  if (!(area(quad) > 0.0f) || quad.color.a <= 0.0f) return;
  if (quad.clip && quad.clip->empty()) return;
  quads_.push_back(quad);
}

void DrawList::sort() {
  std::stable_sort(quads_.begin(), quads_.end(), [](const Quad& a, const Quad& b) { return a.key < b.key; });
}

}  // namespace render
