#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Sprite.h"

namespace engine {

// Sprites packed under one tag. The atlas owns its packed sprites.
class SpriteAtlas : public Asset {
 public:
  static constexpr const char* kTypeName = "SpriteAtlas";

  SpriteAtlas(std::string name, std::string tag, std::vector<std::shared_ptr<Sprite>> sprites);

  const std::string& tag() const { return tag_; }
  size_t spriteCount() const { return sprites_.size(); }
  const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
  // The packed sprite of this name; a name with an extension ("btn.png") also finds "btn".
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  // Whether `sprite` is packed in this atlas (same tag, and the atlas holds its packed name).
  bool CanBindTo(const Sprite& sprite) const;

 private:
  std::string tag_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine
