#pragma once

// The FreeType and HarfBuzz objects behind a render::Font; private to the text sources.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <string>

#include "platform/render/text/Font.h"

namespace render {

struct FreeTypeLibrary;

struct Font::Face {
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face();

  std::shared_ptr<FreeTypeLibrary> library;  // outlives the face
  std::shared_ptr<const std::string> bytes;   // FreeType and HarfBuzz read them in place
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;                   // scaled to font units: shaping results are in units
  std::string name;
  std::string family;
  uint32_t id = 0;                           // glyph cache key; never reused
  int unitsPerEm = 1000;
  int ascender = 800;                        // font units, y up
  int descender = -200;
  int lineHeight = 1200;
  bool bold = false;
  bool italic = false;
  // FreeType keeps one size per face: the one last set, so it is set again only on change.
  FT_F26Dot6 currentSize = 0;

  uint32_t glyphIndex(char32_t c) const { return FT_Get_Char_Index(ft, c); }
};

}  // namespace render
