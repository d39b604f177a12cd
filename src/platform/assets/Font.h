#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"

namespace engine {

// A font asset: the bytes of a TrueType/OpenType file and the fonts to fall back on, in order, for
// characters it lacks. Shaping and rasterizing live in the drawing layer (render::Font), which reads
// these bytes; this type only carries them, so asset loading needs no font library.
class Font : public Asset {
 public:
  static constexpr const char* kTypeName = "Font";

  Font(std::string name, std::shared_ptr<const std::string> bytes, int faceIndex = 0);

  // What makes `bytes` no usable TrueType, OpenType or collection file ("" when nothing): not such a
  // file, or one cut short (a table, as its directory lists it, runs past the end).
  static std::string fileFault(std::string_view bytes);
  static bool looksLikeFont(std::string_view bytes);

  const std::shared_ptr<const std::string>& bytes() const { return bytes_; }
  int faceIndex() const { return faceIndex_; }
  const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }
  void setFallbacks(std::vector<std::shared_ptr<Font>> fallbacks) { fallbacks_ = std::move(fallbacks); }
  void addFallback(std::shared_ptr<Font> font) { fallbacks_.push_back(std::move(font)); }

  // Faces of the same family for bold, italic and bold italic text; none: the style is synthesised.
  const std::shared_ptr<Font>& variant(bool bold, bool italic) const { return variants_[index(bold, italic)]; }
  void setVariant(bool bold, bool italic, std::shared_ptr<Font> font) { variants_[index(bold, italic)] = std::move(font); }

 private:
  std::shared_ptr<const std::string> bytes_;
  int faceIndex_;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  std::shared_ptr<Font> variants_[4];  // by index(bold, italic); [0] unused

  static int index(bool bold, bool italic) { return (bold ? 1 : 0) | (italic ? 2 : 0); }
};

}  // namespace engine
