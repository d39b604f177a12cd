#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/EnumNames.h"
#include "platform/render/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace engine {
class Font;
}
namespace render {
class Font;
}

namespace ui {

// A text label: plain or rich text (colour, bold, italic, size and link markup) laid out in its
// rectangle by alignment, wrapping and overflow, in its font with the font's fallbacks. The layout is
// kept until the text, the settings or the drawn scale change.
class Text : public Graphic {
 public:
  enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
  static constexpr auto kFontStyleNames = engine::enumNames<FontStyle>({{"Normal", FontStyle::Normal},
                                                                         {"Bold", FontStyle::Bold},
                                                                         {"Italic", FontStyle::Italic},
                                                                         {"BoldAndItalic", FontStyle::BoldAndItalic}});

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::shared_ptr<engine::Font>& font() const { return font_; }
  void setFont(std::shared_ptr<engine::Font> font);
  int fontSize() const { return fontSize_; }
  // Below 1 is refused with an error log.
  void setFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void setFontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float spacing);
  bool supportRichText() const { return richText_; }
  void setSupportRichText(bool v);
  render::TextAnchor alignment() const { return alignment_; }
  void setAlignment(render::TextAnchor a);
  render::HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void setHorizontalOverflow(render::HorizontalWrapMode m);
  render::VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void setVerticalOverflow(render::VerticalWrapMode m);

  // The font drawn with when a label has none (a Latin face with a Chinese fallback from the system's
  // fonts); nullptr, logged once, when none can be read.
  static std::shared_ptr<render::Font> defaultFont();

  // The layout at the scale it was last drawn at (1 pixel per unit before the first draw).
  const render::TextLayout& layout();
  float preferredWidth() { return layout().preferredWidth(); }
  float preferredHeight() { return layout().preferredHeight(); }
  // The id of the link under a world point (screen pixels for screen-space canvases), or "".
  std::string linkAt(glm::vec2 worldPoint);
  // Its index among the text's links, or -1.
  int linkIndexAt(glm::vec2 worldPoint);

  void populate(const GraphicDraw& draw, render::DrawList& out) override;

 private:
  render::TextSettings settings(float pixelsPerUnit) const;
  const render::TextLayout& layoutAt(float pixelsPerUnit);
  void invalidate() { cached_.reset(); }

  std::string text_;
  std::shared_ptr<engine::Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1;
  bool richText_ = true;
  render::TextAnchor alignment_ = render::TextAnchor::UpperLeft;
  render::HorizontalWrapMode horizontalOverflow_ = render::HorizontalWrapMode::Wrap;
  render::VerticalWrapMode verticalOverflow_ = render::VerticalWrapMode::Truncate;

  struct Cache {
    render::TextLayout layout;
    Rect box;
    float pixelsPerUnit = 1;
    engine::Color color;
    std::shared_ptr<render::Font> font;
  };
  std::optional<Cache> cached_;
  float lastPixelsPerUnit_ = 1;
};

}  // namespace ui
