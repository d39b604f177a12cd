// Quads and sprite draws with corners (any four, not only parallelograms), texture coordinates, clips,
// tints, coverage masks and sprite rectangles from the fuzzer's bytes (any floats: huge, tiny, NaN),
// drawn into a small target, whole, in bands and in a region: never a crash.
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/FuzzBytes.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/render/DrawThreads.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/SpriteMesh.h"
#include "platform/render/TextureSource.h"

namespace {


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto texture = [] {
    engine::Debug::setConsoleOutput(false);
    auto t = std::make_shared<engine::Texture2D>("t", 8, 8);
    for (size_t i = 0; i < t->mutablePixels().size(); ++i) t->mutablePixels()[i] = static_cast<uint8_t>(i * 37);
    t->Apply();
    return t;
  }();
  static render::CoverageMask mask = [] {
    render::CoverageMask m(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) m.row(y)[x] = static_cast<uint8_t>((x * 8 + y) * 37);
    return m;
  }();
  if (size < 2) return 0;
  uint8_t flags = data[0], more = data[1];
  FuzzBytes r{data + 2, size - 2};
  render::Framebuffer fb(32, 32);
  render::DrawList list;
  render::Quad q;
  for (auto& c : q.corners) c = {r.number(), r.number()};
  q.uv = {r.number(), r.number(), r.number(), r.number()};
  q.color = {r.number(), r.number(), r.number(), r.number()};
  if (flags & 1) q.clip = render::Rect{r.number(), r.number(), r.number(), r.number()};
  q.texture = (flags & 2) ? render::TextureSource::of(*texture) : nullptr;
  q.pointSample = flags & 4;
  q.effect = (flags & 8) ? render::QuadEffect::Grayscale : render::QuadEffect::None;
  if (more & 1) q.coverage = &mask;  // a glyph page's coverage instead of the texture
  list.add(q);
  render::Rasterizer::draw(fb, q);  // also straight, past the list's checks

  engine::Sprite sprite("s", texture, {r.number(), r.number(), r.number(), r.number()}, {0.5f, 0.5f});
  sprite.setBorder({r.number(), r.number(), r.number(), r.number()});
  render::SpriteDraw d;
  d.sprite = &sprite;
  for (auto& c : d.corners) c = {r.number(), r.number()};
  d.mode = static_cast<render::SpriteDrawMode>((flags >> 4) % 4);
  d.fillDirection = static_cast<render::FillDirection>((flags >> 6) % 4);
  d.pixelsPerUnit = r.number();
  d.fillAmount = r.number();
  render::appendSprite(list, d);
  render::Rasterizer::draw(fb, list.quads());
  // In bands by threads, and inside a region (as partial redraw draws), from the last bytes.
  render::DrawThreads::setCount(3);
  auto edge = [&r] {  // -128 to 127 from a number's low byte
    float v = r.number();
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return static_cast<int>(static_cast<int8_t>(bits & 0xff));
  };
  render::PixelBox region{edge(), edge(), edge(), edge()};
  render::DrawThreads::draw(fb, list.quads(), region);
  return 0;
}
