/*
 * Fills unbound sprites from an atlas and reports those still without a texture. Binding looks up
 * the packed name and copies the drawing data, so the sprite afterwards shares the packed sprite's
 * texture.
 */
#include "platform/assets/Sprite.h"

#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/SpriteAtlasManager.h"
#include "platform/engine/Debug.h"

namespace engine {

// The base gets a copy of `name` because it is initialised first and the same string is moved into
// packedName_ afterwards.
Sprite::Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot)
    : Asset(name), texture_(std::move(texture)), rect_(rect), pivot_(pivot), packedName_(std::move(name)) {}

Sprite::Sprite(std::string name, std::string atlasTag, std::string packedName)
    : Asset(std::move(name)), atlasTag_(std::move(atlasTag)), packedName_(std::move(packedName)) {}

bool Sprite::bindTo(const SpriteAtlas& atlas) {
  auto packed = atlas.GetSprite(packedName_);
  // A packed sprite without a texture of its own counts as missing. Nothing is assigned before
  // this test, so a failed bind changes nothing.
  if (!packed || !packed->isBound()) {
    Debug::LogError("Sprite {0}: atlas {1} has no sprite {2}", name(), atlas.tag(), packedName_);
    return false;
  }
  texture_ = packed->texture();
  rect_ = packed->rect();
  pivot_ = packed->pivot();
  border_ = packed->border();
  return true;
}

void Sprite::reportUnbound() const {
  if (SpriteAtlasManager::isRequested(atlasTag_)) {
    // A sprite logs at most one warning and one error: Waiting may still advance to Missing, but
    // Missing never returns to Waiting.
    if (unboundReported_ != Reported::Nothing) return;
    unboundReported_ = Reported::Waiting;
    Debug::LogWarning("[SpriteMesh] sprite {0} has no texture yet (atlas {1} not loaded)", name(), atlasTag_);
    return;
  }
  if (unboundReported_ == Reported::Missing) return;
  unboundReported_ = Reported::Missing;
  Debug::LogError("[SpriteMesh] sprite {0} has no texture: atlas {1} is not loaded and is not coming", name(),
                  atlasTag_);
}

}  // namespace engine
