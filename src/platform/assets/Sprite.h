#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/Texture2D.h"

namespace engine {

class SpriteAtlas;

// A rectangle of a texture. A sprite packed into an atlas that is not loaded yet is unbound: it knows
// its atlas tag and packed name, and gets its texture and rectangle once the atlas arrives.
class Sprite : public Asset {
 public:
  static constexpr const char* kTypeName = "Sprite";

  // Pixels, x and y from the texture's bottom-left corner.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };

  Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot);
  // An unbound sprite waiting for the atlas `atlasTag` to supply its packed sprite `packedName`.
  Sprite(std::string name, std::string atlasTag, std::string packedName);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // Normalised: (0.5, 0.5) is the centre.
  glm::vec2 pivot() const { return pivot_; }
  bool isBound() const { return texture_ != nullptr; }
  // Pixels kept unscaled at the edges when the sprite is drawn sliced: left, bottom, right, top.
  glm::vec4 border() const { return border_; }
  void setBorder(glm::vec4 border) { border_ = border; }
  // The tag of the atlas this sprite is packed in; "" for a sprite on its own texture.
  const std::string& atlasTag() const { return atlasTag_; }
  const std::string& packedName() const { return packedName_; }

  void setAtlasTag(std::string tag) { atlasTag_ = std::move(tag); }
  // Takes texture, rectangle and pivot from the atlas's sprite of this one's packed name; false (with
  // an error log line) when the atlas has no such sprite.
  bool bindTo(const SpriteAtlas& atlas);
  // Says, once, that an unbound sprite cannot be drawn yet: a warning while its atlas is being
  // requested, an error once no request for it is outstanding (it will not come by itself).
  void reportUnbound() const;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec4 border_{0.0f};
  std::string atlasTag_;
  std::string packedName_;
  enum class Reported : uint8_t { Nothing, Waiting, Missing };
  mutable Reported unboundReported_ = Reported::Nothing;
};

}  // namespace engine
