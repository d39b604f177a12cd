#include "platform/render/text/TextLayout.h"

namespace render {

size_t GlyphCache::glyphCount() { return 0; }
size_t GlyphCache::pageCount() { return 0; }
void GlyphCache::clear() {}

}  // namespace render
