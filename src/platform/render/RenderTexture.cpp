/*
 * Stores the pixels of render targets and copies rendered rectangles back into readable textures.
 * One shared slot names the active target; the shorter ReadPixels picks that target, or the screen
 * when the slot is empty, and passes it to the longer one, which checks its input and copies.
 * Rectangles count rows from the bottom while storage runs from the top, so both row indexes are
 * flipped on the way.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/render/Renderer.h"

namespace render {
namespace {

// The slot owns a reference, so the active target stays alive until another is set or the slot is
// emptied.
std::shared_ptr<RenderTexture>& activeTarget() {
  static std::shared_ptr<RenderTexture> t;
  return t;
}

}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height) : engine::Asset(std::move(name)) {
  if (width < 1 || height < 1)
    engine::Debug::LogError("[RenderTexture] {0}: bad size {1}x{2}, made 1x1 or larger", this->name(), width, height);
  pixels_.resize(std::max(1, width), std::max(1, height));
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return activeTarget(); }
void RenderTexture::setActive(std::shared_ptr<RenderTexture> target) { activeTarget() = std::move(target); }

bool ReadPixels(const Rect& source, engine::Texture2D& texture, int destX, int destY) {
  auto target = RenderTexture::active();
  return ReadPixels(target ? target->pixels() : Renderer::screen(), source, texture, destX, destY);
}

bool ReadPixels(const Framebuffer& from, const Rect& source, engine::Texture2D& texture, int destX, int destY) {
  // NaN and infinity must stop here, as the casts to int below have no defined result for them. A
  // zero size passes and copies nothing, yet returns true.
  if (!source.finite() || source.width < 0 || source.height < 0) {
    engine::Debug::LogError("[ReadPixels] bad source rectangle ({0}, {1}, {2}, {3})", source.x, source.y,
                            source.width, source.height);
    return false;
  }
  if (!texture.isReadable()) {
    engine::Debug::LogError("[ReadPixels] texture {0} is not readable", texture.name());
    return false;
  }
  // Floor keeps negative origins consistent: -0.5 becomes -1, where a bare cast would give 0. The
  // size is truncated instead, so a width of 2.9 copies 2 columns.
  int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
  int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  auto& dst = texture.mutablePixels();
  for (int row = 0; row < h; ++row) {
    int fromY = sy + row, toY = destY + row;  // both counted from the bottom
    // Rows outside either image are skipped, not clamped, so the remaining ones keep their offset.
    if (fromY < 0 || fromY >= from.height() || toY < 0 || toY >= texture.height()) continue;
    const Pixel* src = from.row(from.height() - 1 - fromY);
    uint8_t* out = dst.data() + static_cast<size_t>(texture.height() - 1 - toY) * texture.width() * 4;
    for (int col = 0; col < w; ++col) {
      int fromX = sx + col, toX = destX + col;
      if (fromX < 0 || fromX >= from.width() || toX < 0 || toX >= texture.width()) continue;
      // Framebuffer colours are premultiplied but the texture holds straight alpha, so each pixel
      // is converted before its bytes are stored as R, G, B, A.
      Pixel p = unpremultiplied(src[fromX]);
      uint8_t* o = out + static_cast<size_t>(toX) * 4;
      o[0] = static_cast<uint8_t>(red(p));
      o[1] = static_cast<uint8_t>(green(p));
      o[2] = static_cast<uint8_t>(blue(p));
      o[3] = static_cast<uint8_t>(alpha(p));
    }
  }
  return true;
}

}  // namespace render
