#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/luavm/Function.h"

namespace ui {
class Image;
}

namespace shell {

// Localises its object's label (or, with is_sprite, its image) once, when it starts, through the two
// functions the Lua content installs; the shell holds no text tables of its own.
class UILocalize : public engine::Component {
 public:
  using TextFunction = luavm::Function<std::string(std::string)>;
  using SpriteFunction = luavm::Function<void(std::string, ui::Image*)>;

  // textLocalizeFunc(key) when Lua installed one, else `key` itself.
  static std::string GetText(const std::string& key);
  static void Clear();

  void Start() override;

  std::string key;
  bool is_sprite = false;

  static TextFunction textLocalizeFunc;
  static SpriteFunction spriteLocalizeFunc;
};

}  // namespace shell
