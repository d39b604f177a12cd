#include "shell/ui/UILocalize.h"

#include <optional>

#include "platform/assets/Sprite.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace shell {

UILocalize::TextFunction UILocalize::textLocalizeFunc;
UILocalize::SpriteFunction UILocalize::spriteLocalizeFunc;

namespace {

// The installed function's text for `key`; none, with an error line, when it fails or gives no text (a key
// the content does not know).
std::optional<std::string> lookUp(const std::string& key) {
  UILocalize::TextFunction f = UILocalize::textLocalizeFunc;  // the function may clear itself
  auto text = f.call(key);
  if (text) return std::move(text.value());
  engine::Debug::LogError("[UILocalize.GetText] {0}: {1}", key, text.error());
  return std::nullopt;
}

}  // namespace

std::string UILocalize::GetText(const std::string& key) {
  if (!textLocalizeFunc) return key;
  return lookUp(key).value_or(key);
}

void UILocalize::Clear() {
  textLocalizeFunc = {};
  spriteLocalizeFunc = {};
}

namespace {

// The rich-text label when the object has one, else its plain label.
ui::Text* labelOf(const engine::GameObject& go) {
  ui::Text* plain = nullptr;
  for (ui::Text* t : go.GetComponents<ui::Text>()) {
    if (t->supportRichText()) return t;
    if (!plain) plain = t;
  }
  return plain;
}

}  // namespace

void UILocalize::Start() {
  if (is_sprite) {
    auto* image = gameObject()->GetComponent<ui::Image>();
    if (!image) return;
    if (image->sprite()) key = image->sprite()->name();
    if (SpriteFunction f = spriteLocalizeFunc) f(key, image);
    return;
  }
  ui::Text* label = labelOf(*gameObject());
  if (!label || key.empty() || !textLocalizeFunc) return;
  if (auto text = lookUp(key)) label->setText(std::move(*text));
}

}  // namespace shell
