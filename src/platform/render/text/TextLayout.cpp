#include "platform/render/text/TextLayout.h"

#include "platform/engine/Debug.h"

namespace render {

TextLayout TextLayout::layout(std::string_view, const TextSettings&) {
  engine::Debug::LogError("[TextLayout] text layout is not available yet");
  return {};
}

int TextLayout::linkAt(glm::vec2) const { return -1; }
int TextLayout::appendQuads(DrawList&, const TextPlacement&) const { return 0; }

}  // namespace render
