#pragma once

#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/render/DrawSource.h"

namespace engine {
class Sprite;
}

namespace render {

// Draws the particles of the ParticleSystem on its object as sprites (a solid square without one), each
// its size in world units, tinted from the start colour to the end colour over its life, with every
// camera whose culling mask holds the object's layer, ordered by sorting layer and order. With
// screenOverlay it draws over the whole screen instead, world units being screen pixels as on an overlay
// canvas, in front of every canvas (effects on UI).
class ParticleSystemRenderer : public engine::Component, public DrawSource {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other);

  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }
  const std::shared_ptr<engine::Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<engine::Sprite> sprite) { sprite_ = std::move(sprite); }

  bool screenOverlay() const { return screenOverlay_; }
  void setScreenOverlay(bool overlay) { screenOverlay_ = overlay; }

  DrawSpace space() const override { return screenOverlay_ ? DrawSpace::ScreenOverlay : DrawSpace::World; }
  int layer() const override;
  bool active() const override;
  void collect(const View& view, DrawList& out) override;

  void OnEnable() override;
  void OnDisable() override;
  std::shared_ptr<engine::Component> clone() const override;

 private:
  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;
  std::shared_ptr<engine::Sprite> sprite_;
  bool screenOverlay_ = false;
};

// Registers ParticleSystem and ParticleSystemRenderer with the component registry and their prefab
// fields readers (docs/asset-format.md); idempotent.
void registerParticleComponents();

}  // namespace render
