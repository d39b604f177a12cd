#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Font;
}

namespace render {

// A font ready to shape (HarfBuzz) and rasterize (FreeType): one face of a TrueType/OpenType file,
// and the fonts to try, in order, for characters it lacks. Main thread only.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The font of an asset, with its fallbacks (a fallback listed twice, or a cycle, is used once). The
  // same asset gives the same font while someone holds it. nullptr, with an error log line naming the
  // asset, when the bytes are not a font.
  static std::shared_ptr<Font> of(const engine::Font& asset);
  static std::shared_ptr<Font> fromBytes(std::string name, std::shared_ptr<const std::string> bytes,
                                         int faceIndex = 0);
  // Reads a file (nullptr, logged, when it cannot be read or is not a font).
  static std::shared_ptr<Font> fromFile(const std::string& path);

  const std::string& name() const;
  // Whether the face itself is bold or italic (else these styles are synthesised).
  bool isBold() const;
  bool isItalic() const;
  // Whether this face (not its fallbacks) has a glyph for the character.
  bool hasCharacter(char32_t c) const;

  const std::vector<std::shared_ptr<Font>>& fallbacks() const;
  void addFallback(std::shared_ptr<Font> font);

  // The face drawing bold, italic or bold italic text (characters it lacks still come from this font's
  // chain); nullptr when the style is synthesised from this face.
  std::shared_ptr<Font> variant(bool bold, bool italic) const;
  void setVariant(bool bold, bool italic, std::shared_ptr<Font> font);

  struct Face;  // FreeType face and HarfBuzz font; defined in the text sources
  Face& face() const { return *face_; }

 private:
  explicit Font(std::shared_ptr<Face> face);

  std::shared_ptr<Face> face_;  // shared by the fonts made from one asset
  std::vector<std::shared_ptr<Font>> fallbacks_;
  std::shared_ptr<Font> variants_[4];  // by bold | italic << 1; [0] unused
};

}  // namespace render
