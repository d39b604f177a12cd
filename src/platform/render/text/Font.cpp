/*
 * Opens font files with FreeType and HarfBuzz side by side and builds fonts from them. An asset
 * goes through a lookup by instance id, then faceOf() and openFace(), after which its fallbacks
 * and style variants are attached as further fonts. Raw bytes and files go straight to openFace()
 * and get neither. The lookup tables hold weak pointers, so fonts and faces live only as long as
 * their users keep them, while each face keeps the FreeType library and the font bytes alive.
 */
#include "platform/render/text/Font.h"

#include <hb-ot.h>

#include <algorithm>
#include <unordered_map>

#include "platform/assets/Font.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/render/text/FontFace.h"

namespace render {

// A failed start leaves `ft` null, which library() reports as nullptr.
struct FreeTypeLibrary {
  FT_Library ft = nullptr;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~FreeTypeLibrary() {
    if (ft) FT_Done_FreeType(ft);
  }
};

namespace {

// Held weakly here and strongly by each face, so FreeType shuts down when the last face goes and
// starts again for the next one opened.
std::shared_ptr<FreeTypeLibrary> library() {
  static std::weak_ptr<FreeTypeLibrary> shared;
  auto lib = shared.lock();
  if (!lib) {
    lib = std::make_shared<FreeTypeLibrary>();
    shared = lib;
  }
  return lib->ft ? lib : nullptr;
}

uint32_t nextFaceId() {
  static uint32_t id = 0;
  return ++id;
}

std::shared_ptr<Font::Face> openFace(const std::string& name, std::shared_ptr<const std::string> bytes,
                                     int faceIndex) {
  if (!bytes || bytes->empty()) {
    engine::Debug::LogError("[Font] {0} is empty, not a font", name);
    return nullptr;
  }
  auto lib = library();
  if (!lib) {
    engine::Debug::LogError("[Font] {0}: FreeType could not start", name);
    return nullptr;
  }
  auto face = std::make_shared<Font::Face>();
  face->library = lib;
  face->bytes = bytes;
  FT_Error err = FT_New_Memory_Face(lib->ft, reinterpret_cast<const FT_Byte*>(bytes->data()),
                                    static_cast<FT_Long>(bytes->size()), faceIndex, &face->ft);
  if (err != 0 || !face->ft) {
    // Keeps ~Face from calling FT_Done_Face on a face that was not opened.
    face->ft = nullptr;
    engine::Debug::LogError("[Font] {0} is not a font FreeType can read (error {1})", name, err);
    return nullptr;
  }
  if (!FT_IS_SCALABLE(face->ft)) {
    engine::Debug::LogError("[Font] {0} has no scalable outlines", name);
    return nullptr;
  }
  // The blob points into `bytes` without copying, so the face must hold them. Each HarfBuzz object
  // keeps its own reference to the one beneath it, so ours are dropped at once and ~Face has only
  // the font to destroy.
  hb_blob_t* blob = hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(faceIndex));
  hb_blob_destroy(blob);
  face->hb = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_ot_font_set_funcs(face->hb);
  face->unitsPerEm = std::max<int>(1, face->ft->units_per_EM);
  hb_font_set_scale(face->hb, face->unitsPerEm, face->unitsPerEm);

  face->name = name;
  face->family = face->ft->family_name ? face->ft->family_name : name;
  face->id = nextFaceId();
  face->ascender = face->ft->ascender;
  face->descender = face->ft->descender;
  // At least the span from ascender to descender: with 800, -200 and a height of 900 it is 1000.
  face->lineHeight = std::max<int>(face->ft->height, face->ascender - face->descender);
  face->bold = (face->ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  face->italic = (face->ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  return face;
}

// One face per font asset, shared by every font that uses the asset.
std::shared_ptr<Font::Face> faceOf(const engine::Font& asset) {
  static std::unordered_map<int32_t, std::weak_ptr<Font::Face>> faces;
  auto it = faces.find(asset.instanceId());
  if (it != faces.end())
    if (auto face = it->second.lock()) return face;
  // A failure is not stored, so the next call for this asset tries, and logs, again.
  auto face = openFace(asset.name(), asset.bytes(), asset.faceIndex());
  if (face) {
    std::erase_if(faces, [](const auto& item) { return item.second.expired(); });
    faces[asset.instanceId()] = face;
  }
  return face;
}

// The fallback assets depth first, each once, the font itself left out.
void collectFallbacks(const engine::Font& font, std::vector<const engine::Font*>& out) {
  for (const auto& fb : font.fallbacks()) {
    if (!fb || std::find(out.begin(), out.end(), fb.get()) != out.end()) continue;
    // Added before its own fallbacks are visited, so a cycle ends at the check above. If A lists B
    // and C, and B lists D, the order is B, D, C.
    out.push_back(fb.get());
    collectFallbacks(*fb, out);
  }
}

}  // namespace

// The body runs before the members are released, so the library and the bytes both objects read
// are still there.
Font::Face::~Face() {
  if (hb) hb_font_destroy(hb);
  if (ft) FT_Done_Face(ft);
}

Font::Font(std::shared_ptr<Face> face) : face_(std::move(face)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::of(const engine::Font& asset) {
  static std::unordered_map<int32_t, std::weak_ptr<Font>> fonts;
  auto it = fonts.find(asset.instanceId());
  if (it != fonts.end())
    if (auto font = it->second.lock()) return font;
  auto face = faceOf(asset);
  if (!face) return nullptr;
  std::shared_ptr<Font> font(new Font(face));
  // Starting with the asset itself makes collectFallbacks() skip any cycle back to it.
  std::vector<const engine::Font*> chain{&asset};
  collectFallbacks(asset, chain);
  for (size_t i = 1; i < chain.size(); ++i) {
    if (chain[i] == &asset) continue;
    auto fbFace = faceOf(*chain[i]);
    if (!fbFace) {
      engine::Debug::LogError("[Font] {0}: fallback font {1} left out", asset.name(), chain[i]->name());
      continue;
    }
    // These fonts get no fallbacks of their own, since the chain already holds the nested ones in
    // order.
    font->fallbacks_.push_back(std::shared_ptr<Font>(new Font(fbFace)));
  }
  // Bit 0 is bold and bit 1 italic, so 1, 2 and 3 are bold, italic and bold italic.
  for (int style = 1; style < 4; ++style) {
    const auto& variant = asset.variant(style & 1, style & 2);
    if (!variant) continue;
    if (auto variantFace = faceOf(*variant))
      font->variants_[style] = std::shared_ptr<Font>(new Font(variantFace));
    else
      engine::Debug::LogError("[Font] {0}: style font {1} left out; that style is synthesised", asset.name(),
                              variant->name());
  }
  std::erase_if(fonts, [](const auto& item) { return item.second.expired(); });
  fonts[asset.instanceId()] = font;
  return font;
}

std::shared_ptr<Font> Font::fromBytes(std::string name, std::shared_ptr<const std::string> bytes, int faceIndex) {
  auto face = openFace(name, std::move(bytes), faceIndex);
  return face ? std::shared_ptr<Font>(new Font(face)) : nullptr;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path) {
  auto bytes = engine::files::read(path);
  if (!bytes) {
    engine::Debug::LogError("[Font] cannot read {0}", path);
    return nullptr;
  }
  return fromBytes(path, std::make_shared<const std::string>(std::move(*bytes)));
}

const std::string& Font::name() const { return face_->name; }
bool Font::isBold() const { return face_->bold; }
bool Font::isItalic() const { return face_->italic; }
// FreeType returns glyph index 0 for a character the face has no mapping for.
bool Font::hasCharacter(char32_t c) const { return face_->glyphIndex(c) != 0; }
const std::vector<std::shared_ptr<Font>>& Font::fallbacks() const { return fallbacks_; }

std::shared_ptr<Font> Font::variant(bool bold, bool italic) const {
  return variants_[(bold ? 1 : 0) | (italic ? 2 : 0)];
}

void Font::setVariant(bool bold, bool italic, std::shared_ptr<Font> font) {
  int style = (bold ? 1 : 0) | (italic ? 2 : 0);
  // The regular slot stays empty, and a font may not hold itself, as that shared_ptr cycle would
  // keep it alive forever. A null font clears the style.
  if (style != 0 && font.get() != this) variants_[style] = std::move(font);
}

void Font::addFallback(std::shared_ptr<Font> font) {
  if (font && font.get() != this) fallbacks_.push_back(std::move(font));
}

}  // namespace render
