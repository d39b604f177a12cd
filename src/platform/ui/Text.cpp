/*
 * Lays out a label's text and draws it as glyph quads, and finds the link under a point. Drawing
 * works out how many target pixels one local unit covers and asks layoutAt for a layout at that
 * scale; the layout is cached and reused while nothing it depends on has changed. Link lookups use
 * the scale of the last request, so they normally test the same layout that was drawn.
 */
#include "platform/ui/Text.h"

#include <cmath>
#include <filesystem>

#include "platform/assets/Font.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/text/Font.h"
#include "platform/ui/RectTransform.h"

namespace ui {
namespace {

constexpr const char* kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

}  // namespace

std::shared_ptr<render::Font> Text::defaultFont() {
  // Loaded once, on first use. A failed load is remembered as well, so the error is logged a
  // single time and the file is not tried again.
  static std::shared_ptr<render::Font> font = [] {
    auto face = render::Font::fromFile(kDefaultFace);
    if (!face) {
      engine::Debug::LogError("[Text.defaultFont] {0} cannot be read; labels without a font draw nothing",
                              kDefaultFace);
      return face;
    }
    std::error_code ec;
    // The error code overload reports a failed check as false instead of throwing, and without the
    // fallback the face is still used alone.
    if (std::filesystem::exists(kDefaultFallback, ec))
      if (auto fallback = render::Font::fromFile(kDefaultFallback)) face->addFallback(std::move(fallback));
    return face;
  }();
  return font;
}

void Text::setText(std::string text) {
  // Setting the same text again keeps the cached layout, so callers may do it every frame.
  if (text == text_) return;
  text_ = std::move(text);
  invalidate();
}

void Text::setFont(std::shared_ptr<engine::Font> font) {
  font_ = std::move(font);
  invalidate();
}

void Text::setFontSize(int size) {
  if (size < 1) {
    engine::Debug::LogError("[Text.fontSize] {0} is not a usable font size; {1} keeps {2}", size,
                            gameObject() ? gameObject()->name() : "", fontSize_);
    return;
  }
  fontSize_ = size;
  invalidate();
}

void Text::setFontStyle(FontStyle s) {
  fontStyle_ = s;
  invalidate();
}

void Text::setLineSpacing(float spacing) {
  if (!std::isfinite(spacing)) {
    engine::Debug::LogError("[Text.lineSpacing] {0} is not a finite spacing", spacing);
    return;
  }
  lineSpacing_ = spacing;
  invalidate();
}

void Text::setSupportRichText(bool v) {
  richText_ = v;
  invalidate();
}
void Text::setAlignment(render::TextAnchor a) {
  alignment_ = a;
  invalidate();
}
void Text::setHorizontalOverflow(render::HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  invalidate();
}
void Text::setVerticalOverflow(render::VerticalWrapMode m) {
  verticalOverflow_ = m;
  invalidate();
}

render::TextSettings Text::settings(float pixelsPerUnit) const {
  render::TextSettings s;
  if (font_) s.font = render::Font::of(*font_);
  // Covers both a label without a font and a font that yields no face. The result can still be
  // null, which layoutAt checks.
  if (!s.font) s.font = defaultFont();
  s.fontSize = static_cast<float>(fontSize_);
  s.color = color();
  s.richText = richText_;
  s.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
  s.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
  s.alignment = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.lineSpacing = lineSpacing_;
  RectTransform* rt = rectTransform();
  s.box = rt ? rt->rect() : Rect{};
  s.pixelsPerUnit = pixelsPerUnit;
  return s;
}

const render::TextLayout& Text::layoutAt(float pixelsPerUnit) {
  lastPixelsPerUnit_ = pixelsPerUnit;
  RectTransform* rt = rectTransform();
  Rect box = rt ? rt->rect() : Rect{};
  // The rectangle, scale and colour are compared here because they can change without passing
  // through the setters above, which call invalidate() for the rest.
  if (cached_ && cached_->box == box && cached_->pixelsPerUnit == pixelsPerUnit && cached_->color == color())
    return cached_->layout;
  render::TextSettings s = settings(pixelsPerUnit);
  if (!s.font) {
    // The empty layout is cached like a real one, so callers get a valid reference and the font
    // lookup is not repeated on each call.
    cached_ = Cache{render::TextLayout{}, box, pixelsPerUnit, color(), nullptr};
    return cached_->layout;
  }
  // The layout points into the glyph cache; holding the font keeps its faces alive with it.
  cached_ = Cache{render::TextLayout::layout(text_, s), box, pixelsPerUnit, color(), s.font};
  return cached_->layout;
}

const render::TextLayout& Text::layout() { return layoutAt(lastPixelsPerUnit_); }

int Text::linkIndexAt(glm::vec2 worldPoint) {
  RectTransform* rt = rectTransform();
  if (!rt || !std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y)) return -1;
  // The point has only x and y, so it borrows the object's own z to lie at the label's depth
  // before it is turned into local space.
  glm::vec2 local(transform()->InverseTransformPoint(glm::vec3(worldPoint, transform()->position().z)));
  const render::TextLayout& l = layout();
  int index = l.linkAt(local);
  return index >= 0 && index < static_cast<int>(l.links().size()) ? index : -1;
}

std::string Text::linkAt(glm::vec2 worldPoint) {
  int index = linkIndexAt(worldPoint);
  return index >= 0 ? layout().links()[static_cast<size_t>(index)].id : std::string();
}

void Text::populate(const GraphicDraw& draw, render::DrawList& out) {
  engine::Transform* t = transform();
  glm::vec3 originWorld = t->TransformPoint({0, 0, 0});
  glm::vec2 origin = draw.toTarget(originWorld);
  // The local unit vectors as they appear on the target; they carry scale and rotation into the
  // placement, while the layout itself stays in local units.
  glm::vec2 xAxis = draw.toTarget(t->TransformPoint({1, 0, 0})) - origin;
  glm::vec2 yAxis = draw.toTarget(t->TransformPoint({0, 1, 0})) - origin;
  // The longer axis decides, so under uneven scaling glyphs are made for the larger size: lengths
  // of 2 and 1.5 give 2.
  float pixelsPerUnit = std::max(glm::length(xAxis), glm::length(yAxis));
  // A label scaled to nothing leaves before layoutAt, so the unusable scale is not remembered for
  // later link lookups.
  if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) return;
  const render::TextLayout& l = layoutAt(pixelsPerUnit);
  render::TextPlacement placement;
  placement.origin = origin;
  placement.xAxis = xAxis;
  placement.yAxis = yAxis;
  // The tint is applied at placement and is not part of the cache check, so a change in it alone
  // needs no new layout.
  placement.tint = modulation();
  placement.clip = draw.clipToTarget(isClipped(), clipRect());
  placement.key = draw.key;
  l.appendQuads(out, placement);
}

}  // namespace ui
