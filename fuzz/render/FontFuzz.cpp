// A TrueType/OpenType file from the fuzzer's bytes, laid out in plain, bold and italic text and drawn:
// never a crash, a hang or gigabytes. The first byte picks the size, the second the style.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  engine::Debug::setConsoleOutput(false);
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data + 2), size - 2);
  auto font = render::Font::fromBytes("fuzz.ttf", bytes);
  if (!font) return 0;
  render::TextSettings s;
  s.font = font;
  s.fontSize = 4 + data[0] % 60;
  s.bold = data[1] & 1;
  s.italic = data[1] & 2;
  s.box = {0, 0, 200, 120};
  // Latin, marks, Chinese, Arabic (shaped right to left) and characters of the first code points.
  render::TextLayout layout = render::TextLayout::layout(
      "Ag fi\xcc\x81 \xe4\xb8\x80\xe4\xb8\x81 \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \x01\x02\x7f <b>b</b><i>i</i>", s);
  render::DrawList list;
  render::TextPlacement turned;
  turned.xAxis = {0.8f, 0.6f};
  turned.yAxis = {-0.6f, 0.8f};
  layout.appendQuads(list, {});
  layout.appendQuads(list, turned);
  render::Framebuffer fb(96, 64);
  render::Rasterizer::draw(fb, list.quads());
  render::GlyphCache::clear();  // every input starts from an empty cache
  return 0;
}
