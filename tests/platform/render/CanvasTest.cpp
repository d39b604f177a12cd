/*
 * Draws one canvas of sliced, clipped and translucent sprites with a rich-text title, renders
 * whole frames at two screen sizes and compares them with golden images. The layout is written in
 * a fixed 400x300 design space; collect fits that space to the view it is given, then fills one
 * draw list with sprites through appendSprite and with text through TextLayout. A single running
 * hierarchy counter numbers both, so the order of the calls is the stacking order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/assets/Font.h"
#include "platform/engine/Files.h"
#include "platform/engine/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMesh.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "RenderTestSupport.h"

using namespace render;

namespace {

// What a canvas hands the drawing layer: design-resolution rectangles scaled to the screen (matching
// the smaller ratio), images from an atlas, a sliced panel, a clipped list, and a label over them.
class Canvas : public DrawSource {
 public:
  Canvas() {
    atlas_ = rendertest::makeAtlasTexture();
    for (int i = 0; i < 4; ++i) sprites_.push_back(rendertest::atlasSprite(atlas_, i));
    auto bytes = engine::files::read(rendertest::kLatinFont);
    auto asset = std::make_shared<engine::Font>("DejaVuSans", std::make_shared<const std::string>(*bytes));
    font_ = Font::of(*asset);
    DrawSources::add(this);
  }
  DrawSpace space() const override { return DrawSpace::ScreenOverlay; }

  void collect(const View& view, DrawList& out) override {
    // The smaller ratio keeps the whole canvas on screen, and the offset centres it in the space
    // left over. At 540x960 the ratios are 1.35 and 3.2, so the canvas covers 540x405 and the
    // offset is (0, 277.5).
    const float scale = std::min(view.width / 400.0f, view.height / 300.0f);
    const glm::vec2 offset = (glm::vec2(view.width, view.height) - glm::vec2(400, 300) * scale) * 0.5f;
    auto place = [&](Rect r) {
      return Rect{offset.x + r.x * scale, offset.y + r.y * scale, r.width * scale, r.height * scale};
    };
    uint32_t order = 0;
    auto image = [&](int sprite, Rect r, SpriteDrawMode mode = SpriteDrawMode::Simple,
                     std::optional<Rect> clip = std::nullopt, engine::Color color = engine::Color::white()) {
      SpriteDraw d;
      d.sprite = sprites_[sprite].get();
      d.corners = Quad::axisAligned(place(r)).corners;
      d.mode = mode;
      d.pixelsPerUnit = scale;
      d.clip = clip;
      d.color = color;
      d.key.hierarchy = order++;
      appendSprite(out, d);
    };
    image(3, {10, 10, 380, 280}, SpriteDrawMode::Sliced);                 // the window
    image(0, {30, 220, 340, 50}, SpriteDrawMode::Sliced);                 // title bar
    // Placed here because image() passes the clip on in screen pixels, unscaled. In design units
    // it spans y 40 to 200, so rows 0 (10 to 44) and 4 (170 to 204) are cut and row 5 (210 to 244)
    // vanishes.
    Rect viewport = place({30, 40, 160, 160});
    for (int i = 0; i < 6; ++i)                                           // a clipped list
      image(1 + i % 2, {40, 10 + i * 40.0f, 140, 34}, SpriteDrawMode::Simple, viewport);
    image(2, {240, 60, 120, 120}, SpriteDrawMode::Simple, std::nullopt, {1, 1, 1, 0.7f});

    TextSettings s;
    s.font = font_;
    s.fontSize = 22;
    s.box = {30, 220, 340, 50};
    s.alignment = TextAnchor::MiddleCenter;
    s.color = {0.1f, 0.1f, 0.1f, 1};
    s.pixelsPerUnit = scale;
    TextLayout title = TextLayout::layout("<b>Two sizes</b>, one canvas", s);
    TextPlacement p;
    // The title is laid out in design units, so the offset and scaled axes do for it what place()
    // does for the sprites.
    p.origin = offset;
    p.xAxis = {scale, 0};
    p.yAxis = {0, scale};
    p.key.hierarchy = order++;
    title.appendQuads(out, p);
  }

 private:
  std::shared_ptr<engine::Texture2D> atlas_;
  std::vector<std::shared_ptr<engine::Sprite>> sprites_;
  std::shared_ptr<Font> font_;
};

}  // namespace

TEST(Canvas, QuadListDrawnAtTwoScreenSizesMatchesGoldens) {
  Canvas canvas;
  struct Size {
    int w, h;
    const char* golden;
  } sizes[] = {{400, 300, "canvas_400x300"}, {540, 960, "canvas_540x960"}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.golden);
    engine::Screen::setResolution(size.w, size.h);
    Renderer::renderFrame();
    // Held by value, so the second render cannot change it.
    Framebuffer first = Renderer::screen();
    Renderer::renderFrame();
    EXPECT_EQ(first.pixels(), Renderer::screen().pixels());  // same frame, same pixels
    EXPECT_TRUE(testsupport::matchesGolden(Renderer::screen(), rendertest::golden(size.golden)));
  }
}
