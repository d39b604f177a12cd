/*
 * Turns a particle system's current particles into textured or solid quads each time a view
 * collects its draws. Enabling and disabling the component adds it to and removes it from
 * DrawSources; collect then sets the texture, uv and sort key once and varies only corners and
 * colour per particle.
 */
#include "platform/render/ParticleSystemRenderer.h"

#include <limits>

#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/render/TextureSource.h"

namespace render {

// The DrawSource base starts fresh instead of being copied, so a clone gets registered through its
// own OnEnable. The sprite is shared, not duplicated.
ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& other)
    : engine::Component(other),
      sortingLayerName_(other.sortingLayerName_),
      sortingOrder_(other.sortingOrder_),
      sprite_(other.sprite_),
      screenOverlay_(other.screenOverlay_) {}

std::shared_ptr<engine::Component> ParticleSystemRenderer::clone() const {
  return std::make_shared<ParticleSystemRenderer>(*this);
}

int ParticleSystemRenderer::layer() const { return gameObject() ? gameObject()->layer() : 0; }

bool ParticleSystemRenderer::active() const { return !destroyed() && isActiveAndEnabled(); }

void ParticleSystemRenderer::OnEnable() { DrawSources::add(this); }
void ParticleSystemRenderer::OnDisable() { DrawSources::remove(this); }

void ParticleSystemRenderer::collect(const View& view, DrawList& out) {
  auto* system = GetComponent<engine::ParticleSystem>();
  if (!system || system->particles().empty()) return;
  Quad quad;
  if (sprite_ && sprite_->isBound()) {
    quad.texture = TextureSource::of(*sprite_->texture());
    const auto& r = sprite_->rect();
    const float w = static_cast<float>(sprite_->texture()->width()), h = static_cast<float>(sprite_->texture()->height());
    // Texel rectangle to 0..1 coordinates: x 64, width 32 in a 256-wide texture gives u 0.25,
    // width 0.125.
    quad.uv = Rect{r.x / w, r.y / h, r.width / w, r.height / h};
  }
  // The canvas is compared first in SortKey, so layer and order only rank quads that also have
  // this maximum.
  if (screenOverlay_) quad.key.canvas = std::numeric_limits<int32_t>::max();
  quad.key.sortingLayer = engine::SortingLayers::GetLayerValueFromName(sortingLayerName_);
  quad.key.orderInLayer = sortingOrder_;
  const auto& main = system->main();
  for (const engine::Particle& p : system->particles()) {
    const glm::vec2 c = screenOverlay_ ? glm::vec2(p.position) : view.worldToTarget(p.position);
    // Size 2 at 50 pixels per unit reaches 50 pixels each side of the centre.
    const float half = 0.5f * p.size * (screenOverlay_ ? 1.0f : view.pixelsPerUnit);
    quad.corners = {glm::vec2(c.x - half, c.y - half), glm::vec2(c.x - half, c.y + half),
                    glm::vec2(c.x + half, c.y + half), glm::vec2(c.x + half, c.y - half)};
    // A lifetime of zero or less takes the end colour and avoids dividing by zero.
    const float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    const engine::Color& a = main.startColor;
    const engine::Color& b = main.endColor;
    quad.color = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    // Keys are equal within one system, so later particles draw over earlier ones.
    out.add(quad);
  }
}

}  // namespace render
