#include "platform/render/DrawSource.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Camera.h"

namespace render {
namespace {

// The sources in registration order. Thousands come and go every frame (effects' particle renderers), so
// adding and removing are O(1): a removed source leaves a hole that the next read of the list closes.
struct Registry {
  std::vector<DrawSource*> list;
  std::unordered_map<DrawSource*, size_t> index;
  size_t holes = 0;

  void compact() {
    if (!holes) return;
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) index[list[i]] = i;
    holes = 0;
  }
};

// Never destroyed: sources held in other static objects unregister during exit, in any order.
Registry& registry() {
  static auto* sources = new Registry;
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
  Registry& r = registry();
  if (!r.index.emplace(source, r.list.size()).second) return;
  r.list.push_back(source);
}

void DrawSources::remove(DrawSource* source) {
  Registry& r = registry();
  auto it = r.index.find(source);
  if (it == r.index.end()) return;
  r.list[it->second] = nullptr;
  r.index.erase(it);
  ++r.holes;
  if (r.holes > 64 && r.holes * 2 > r.list.size()) r.compact();
}

std::vector<DrawSource*> DrawSources::visibleTo(const engine::Camera* camera) {
  std::vector<DrawSource*> out;
  for (DrawSource* s : registry().list) {
    if (!s || !s->active()) continue;
    DrawSpace space = s->space();
    if (space == DrawSpace::CameraSpace && !s->camera()) space = DrawSpace::ScreenOverlay;
    bool visible = false;
    if (!camera) {
      visible = space == DrawSpace::ScreenOverlay;
    } else if (space == DrawSpace::CameraSpace) {
      visible = s->camera() == camera;
    } else if (space == DrawSpace::World) {
      int layer = s->layer();
      visible = layer >= 0 && layer < 32 && (static_cast<uint32_t>(camera->cullingMask()) >> layer & 1u);
    }
    if (visible) out.push_back(s);
  }
  return out;
}

}  // namespace render
