/*
 * Stamps every packed sprite with the atlas's tag at construction, then looks sprites up by packed
 * name, which the bind check relies on.
 */
#include "platform/assets/SpriteAtlas.h"

#include "platform/assets/AssetPath.h"

namespace engine {

SpriteAtlas::SpriteAtlas(std::string name, std::string tag, std::vector<std::shared_ptr<Sprite>> sprites)
    : Asset(std::move(name)), tag_(std::move(tag)), sprites_(std::move(sprites)) {
  for (auto& sprite : sprites_) sprite->setAtlasTag(tag_);
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& sprite : sprites_) {
    if (sprite->packedName() == name) return sprite;
  }
  // The exact pass runs first, so a packed name that itself contains an extension wins over its
  // stem.
  std::string stem = AssetPath::stem(name);
  if (stem == name) return nullptr;
  for (const auto& sprite : sprites_) {
    if (sprite->packedName() == stem) return sprite;
  }
  return nullptr;
}

bool SpriteAtlas::CanBindTo(const Sprite& sprite) const {
  return sprite.atlasTag() == tag_ && GetSprite(sprite.packedName()) != nullptr;
}

}  // namespace engine
