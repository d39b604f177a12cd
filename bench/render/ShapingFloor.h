#pragma once

#include <hb.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/text/Font.h"

namespace bench {

// The least work laying out a label takes: HarfBuzz shaping of each run of one face, a glyph-cache
// lookup per glyph and greedy wrapping at spaces. Texts are plain (markup already taken out).
class ShapingFloor {
 public:
  ShapingFloor(std::shared_ptr<render::Font> font, float fontSize, float width);
  ~ShapingFloor();
  // Returns the number of glyphs placed.
  size_t layout(const std::string& text);

 private:
  struct Glyph {
    int left, top, w, h;
  };
  std::shared_ptr<render::Font> font_;
  float fontSize_, width_;
  hb_buffer_t* buffer_;
  std::unordered_map<uint64_t, Glyph> cache_;
  std::vector<float> pens_;
};

}  // namespace bench
