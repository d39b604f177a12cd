// Rich-text markup and layout settings from the fuzzer's bytes, laid out and drawn: never a crash.
#include <cstdint>
#include <memory>
#include <string>

#include "render/FuzzBytes.h"
#include "platform/assets/Font.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"

namespace {

// Two bytes of switches and three floats set up the layout, and the remaining bytes are its text;
// the result is probed for a link, turned into quads and drawn. The font is loaded on the first
// call and shared by later runs. A failed read is remembered as null, which makes each run return
// early.
std::shared_ptr<render::Font> font() {
  static std::shared_ptr<engine::Font> asset;
  static std::shared_ptr<render::Font> f = [] {
    engine::Debug::setConsoleOutput(false);
    auto bytes = engine::files::read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!bytes) return std::shared_ptr<render::Font>();
    asset = std::make_shared<engine::Font>("DejaVuSans", std::make_shared<const std::string>(std::move(*bytes)));
    return render::Font::of(*asset);
  }();
  return f;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 14 is the two switch bytes plus three four-byte floats, so the text may be empty but the
  // settings are complete.
  if (size < 14 || !font()) return 0;
  render::TextSettings s;
  s.font = font();
  uint8_t mode = data[0];
  uint8_t flags = data[1];
  FuzzBytes in{data + 2, size - 2};
  s.alignment = static_cast<render::TextAnchor>(mode % 9);
  s.horizontalOverflow = (flags & 1) ? render::HorizontalWrapMode::Overflow : render::HorizontalWrapMode::Wrap;
  s.verticalOverflow = (flags & 2) ? render::VerticalWrapMode::Overflow : render::VerticalWrapMode::Truncate;
  s.richText = !(flags & 4);
  s.bold = flags & 8;
  s.italic = flags & 16;
  s.fontSize = in.number();
  s.box = {0, 0, in.number(), in.number()};
  // The negated comparison also catches NaN, which a plain >= 200 would let through; negative
  // sizes still pass.
  if (!(s.fontSize < 200)) s.fontSize = 200;  // keep each run quick; sizes up to this are ordinary
  // The reads above moved in.data forward, so the text starts at input byte 14.
  std::string text(reinterpret_cast<const char*>(in.data), in.size);
  render::TextLayout layout = render::TextLayout::layout(text, s);
  layout.linkAt({s.box.width / 2, s.box.height / 2});
  render::DrawList list;
  layout.appendQuads(list, {});
  render::Framebuffer fb(64, 64);
  render::Rasterizer::draw(fb, list.quads());
  return 0;
}
