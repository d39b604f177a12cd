#pragma once

#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/render/text/TextLayout.h"

namespace render {
class Font;
}

namespace ui {

// Space inside a box, in pixels.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// How immediate-mode GUI calls draw: text colour, size and placement, and a solid background (clear
// for none). Styles are values: copy the skin's and change the copy.
struct GUIStyle {
  std::string name;
  engine::Color textColor = engine::Color::white();
  engine::Color background = engine::Color::clear();
  std::shared_ptr<render::Font> font;  // none: the skin's font
  int fontSize = 0;                    // 0: the skin's size
  render::TextAnchor alignment = render::TextAnchor::UpperLeft;
  bool wordWrap = false;
  bool richText = true;
  RectOffset padding;
};

// The styles the GUI calls use by default.
struct GUISkin {
  std::shared_ptr<render::Font> font;  // none: the label default font
  int fontSize = 14;
  GUIStyle label = style("label", engine::Color::clear(), render::TextAnchor::UpperLeft);
  GUIStyle box = style("box", {0, 0, 0, 0.5f}, render::TextAnchor::UpperCenter);
  GUIStyle window = style("window", {0.15f, 0.15f, 0.15f, 0.85f}, render::TextAnchor::UpperCenter, {6, 6, 20, 6});
  GUIStyle button = style("button", {0.3f, 0.3f, 0.3f, 0.9f}, render::TextAnchor::MiddleCenter);

  static GUIStyle style(std::string name, engine::Color background, render::TextAnchor alignment,
                        RectOffset padding = {}) {
    GUIStyle s;
    s.name = std::move(name);
    s.background = background;
    s.alignment = alignment;
    s.padding = padding;
    return s;
  }
};

}  // namespace ui
