#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/render/DrawSource.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Rasterizer.h"
#include "support/ImageCompare.h"

namespace rendertest {

inline std::string golden(const std::string& name) {
  return std::string(GS_SOURCE_DIR) + "/tests/platform/render/golden/" + name + ".png";
}

inline const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kChineseFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// A texture whose pixel (x, y), y from the top, is `color(x, y)` as 0xRRGGBBAA.
inline std::shared_ptr<engine::Texture2D> makeTexture(int w, int h, const std::function<uint32_t(int, int)>& color,
                                                      const std::string& name = "texture") {
  auto t = std::make_shared<engine::Texture2D>(name, w, h);
  auto& px = t->mutablePixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = color(x, y);
      uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = c >> 24;
      p[1] = (c >> 16) & 0xff;
      p[2] = (c >> 8) & 0xff;
      p[3] = c & 0xff;
    }
  t->Apply();
  return t;
}

// A 64x16 atlas of four 16x16 sprites: a red-to-yellow gradient, a blue/white checker, a green disc on
// transparency and a framed grey panel (a 4-pixel dark border around a light centre, for slicing).
inline std::shared_ptr<engine::Texture2D> makeAtlasTexture() {
  return makeTexture(64, 16, [](int x, int y) -> uint32_t {
    int cell = x / 16, lx = x % 16, ly = y;
    switch (cell) {
      case 0: return 0xff000000u | (static_cast<uint32_t>(lx * 17) << 16) | 0xff;
      case 1: return ((lx / 4 + ly / 4) % 2) ? 0x2040e0ffu : 0xffffffffu;
      case 2: {
        int dx = 2 * lx - 15, dy = 2 * ly - 15;
        return dx * dx + dy * dy <= 13 * 13 ? 0x20c040ffu : 0x00000000u;
      }
      default: {
        bool edge = lx < 4 || lx >= 12 || ly < 4 || ly >= 12;
        bool corner = (lx < 4 || lx >= 12) && (ly < 4 || ly >= 12);
        return corner ? 0x802020ffu : edge ? 0x404040ffu : 0xd0d0d0ffu;
      }
    }
  }, "atlas");
}

// Sprite `index` (0 to 3) of the atlas; rectangles count y from the bottom.
inline std::shared_ptr<engine::Sprite> atlasSprite(const std::shared_ptr<engine::Texture2D>& atlas, int index) {
  static const char* names[] = {"gradient", "checker", "disc", "panel"};
  auto s = std::make_shared<engine::Sprite>(names[index], atlas,
                                            engine::Sprite::Rect{index * 16.0f, 0, 16, 16}, glm::vec2(0.5f));
  if (index == 3) s->setBorder({4, 4, 4, 4});
  return s;
}

// A draw source that runs a function: the tests' stand-in for a canvas.
class FunctionSource : public render::DrawSource {
 public:
  using Collect = std::function<void(const render::View&, render::DrawList&)>;
  FunctionSource(render::DrawSpace space, Collect collect, int layer = 0, const engine::Camera* camera = nullptr)
      : space_(space), collect_(std::move(collect)), layer_(layer), camera_(camera) {
    render::DrawSources::add(this);
  }
  render::DrawSpace space() const override { return space_; }
  const engine::Camera* camera() const override { return camera_; }
  int layer() const override { return layer_; }
  void collect(const render::View& view, render::DrawList& out) override { collect_(view, out); }

 private:
  render::DrawSpace space_;
  Collect collect_;
  int layer_;
  const engine::Camera* camera_;
};

}  // namespace rendertest
