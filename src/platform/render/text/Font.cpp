#include "platform/render/text/Font.h"

#include "platform/assets/Font.h"
#include "platform/engine/Debug.h"

namespace render {

struct Font::Face {
  std::string name;
};

Font::Font(std::unique_ptr<Face> face) : face_(std::move(face)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::of(const engine::Font& asset) {
  engine::Debug::LogError("[Font] {0}: fonts are not available yet", asset.name());
  return nullptr;
}
std::shared_ptr<Font> Font::fromBytes(std::string name, std::shared_ptr<const std::string>, int) {
  engine::Debug::LogError("[Font] {0}: fonts are not available yet", name);
  return nullptr;
}
std::shared_ptr<Font> Font::fromFile(const std::string& path) {
  engine::Debug::LogError("[Font] {0}: fonts are not available yet", path);
  return nullptr;
}
const std::string& Font::name() const { return face_->name; }
const std::string& Font::familyName() const { return face_->name; }
bool Font::isBold() const { return false; }
bool Font::isItalic() const { return false; }
bool Font::hasCharacter(char32_t) const { return false; }
const std::vector<std::shared_ptr<Font>>& Font::fallbacks() const { return fallbacks_; }
void Font::addFallback(std::shared_ptr<Font> font) { fallbacks_.push_back(std::move(font)); }

}  // namespace render
