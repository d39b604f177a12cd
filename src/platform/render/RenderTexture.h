#pragma once

#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Rect.h"

namespace engine {
class Texture2D;
}

namespace render {

// An image that cameras draw into and that draws like a texture (a render target).
class RenderTexture : public engine::Asset {
 public:
  static constexpr const char* kTypeName = "RenderTexture";

  // A size below 1 becomes 1 (with an error log line).
  RenderTexture(std::string name, int width, int height);

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  Framebuffer& pixels() { return pixels_; }
  const Framebuffer& pixels() const { return pixels_; }

  // The target that ReadPixels reads: a render texture, or nullptr for the screen.
  static std::shared_ptr<RenderTexture> active();
  static void setActive(std::shared_ptr<RenderTexture> target);

 private:
  Framebuffer pixels_;
};

// Copies `source` (rectangle in pixels, y up from the bottom) of the active target (a render texture or
// the screen) into `texture` with its lower-left corner at (destX, destY), counted from the bottom. The
// part outside either image is left out. Like the engine call it stands for, it does not Apply.
bool ReadPixels(const Rect& source, engine::Texture2D& texture, int destX, int destY);
// The same from an explicit framebuffer.
bool ReadPixels(const Framebuffer& from, const Rect& source, engine::Texture2D& texture, int destX, int destY);

}  // namespace render
