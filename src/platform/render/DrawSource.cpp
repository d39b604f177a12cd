/*
 * Keeps the process-wide list of draw sources and picks those that one camera, or the screen
 * overlay, draws. The list holds bare pointers and owns none of them, so the base destructor takes
 * a source out before its address goes stale.
 */
#include "platform/render/DrawSource.h"

#include <algorithm>

#include "platform/engine/Camera.h"

namespace render {
namespace {

// Never destroyed: sources held in other static objects unregister during exit, in any order.
std::vector<DrawSource*>& registry() {
  static auto* sources = new std::vector<DrawSource*>;
  return *sources;
}

}  // namespace

glm::vec2 View::worldToTarget(glm::vec3 world) const {
  // Drops z. With centre (0, 0), 100 pixels per unit and an 800 x 600 target, world (1, 2) lands
  // on (500, 500).
  return (glm::vec2(world) - centre) * pixelsPerUnit + glm::vec2(width, height) * 0.5f;
}

DrawSource::~DrawSource() { DrawSources::remove(this); }

void DrawSources::add(DrawSource* source) {
  if (!source) return;
  auto& r = registry();
  if (std::find(r.begin(), r.end(), source) == r.end()) r.push_back(source);
}

void DrawSources::remove(DrawSource* source) { std::erase(registry(), source); }

const std::vector<DrawSource*>& DrawSources::all() { return registry(); }

std::vector<DrawSource*> DrawSources::visibleTo(const engine::Camera* camera) {
  std::vector<DrawSource*> out;
  for (DrawSource* s : registry()) {
    if (!s->active()) continue;
    DrawSpace space = s->space();
    // Without this, a CameraSpace source lacking a camera would match no pass at all.
    if (space == DrawSpace::CameraSpace && !s->camera()) space = DrawSpace::ScreenOverlay;
    bool visible = false;
    if (!camera) {
      visible = space == DrawSpace::ScreenOverlay;
    } else if (space == DrawSpace::CameraSpace) {
      visible = s->camera() == camera;
    } else if (space == DrawSpace::World) {
      int layer = s->layer();
      // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
      // more is undefined.
      visible = layer >= 0 && layer < 32 && (static_cast<uint32_t>(camera->cullingMask()) >> layer & 1u);
    }
    if (visible) out.push_back(s);
  }
  return out;
}

}  // namespace render
