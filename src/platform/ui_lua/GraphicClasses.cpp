/*
 * Describes the drawable UI components to Lua: Graphic as the common base, then Image, RawImage
 * and Text, followed by the enums that Text uses. Thin free functions forward to the component's
 * getters and setters, and describeGraphicClasses() binds them by address to Lua names. Assets
 * such as materials, sprites and fonts pass through as shared pointers, whereas the rect and
 * canvas of a graphic are plain pointers. Most of these settings can also be loaded from JSON by
 * the readers in UiFields.cpp, which call the same setters.
 */
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/Sprite.h"
#include "platform/luavm/Class.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui_lua/ComponentClass.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::Color;
using engine::Object;
using render::Rect;
using ui::Canvas;
using ui::RectTransform;

using ui::Graphic;
// Returned by value, so changing a channel of the result does not recolour the graphic; scripts
// assign a whole colour. As in the other binding files, the name must not be overloaded, because
// it is used as a template argument.
Color color(const Graphic& g) { return g.color(); }
void setColor(Graphic& g, const Color& c) { g.setColor(c); }
bool raycastTarget(const Graphic& g) { return g.raycastTarget(); }
void setRaycastTarget(Graphic& g, bool v) { g.setRaycastTarget(v); }
std::shared_ptr<engine::Material> material(const Graphic& g) { return g.material(); }
// Takes the pointer by value and moves it on, which saves one reference count change. The sprite,
// font and texture setters do the same.
void setMaterial(Graphic& g, std::shared_ptr<engine::Material> m) { g.setMaterial(std::move(m)); }
// This getter, graphicCanvas and graphicDepth have no matching setter, so scripts cannot assign
// these properties.
RectTransform* graphicRect(const Graphic& g) { return g.rectTransform(); }
Canvas* graphicCanvas(const Graphic& g) { return g.canvas(); }
int graphicDepth(const Graphic& g) { return g.depth(); }
// Only useRGB may be left out, and nil then means true, so the colour channels fade. The other
// arguments are required. To fade the alpha alone, a script passes true for useAlpha and false for
// useRGB, or calls CrossFadeAlpha.
void crossFadeColor(Graphic& g, const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                    std::optional<bool> useRGB) {
  g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
}
void crossFadeAlpha(Graphic& g, float alpha, float duration, bool ignoreTimeScale) {
  g.CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}

using ui::Image;
using Sprite = std::shared_ptr<engine::Sprite>;
// `sprite` and `overrideSprite` are two separate properties, each with its own getter and setter
// on Image; the JSON reader sets just the first.
Sprite sprite(const Image& i) { return i.sprite(); }
void setSprite(Image& i, Sprite s) { i.setSprite(std::move(s)); }
Sprite overrideSprite(const Image& i) { return i.overrideSprite(); }
void setOverrideSprite(Image& i, Sprite s) { i.setOverrideSprite(std::move(s)); }
Image::Type imageType(const Image& i) { return i.type(); }
void setImageType(Image& i, Image::Type t) { i.setType(t); }
bool fillCenter(const Image& i) { return i.fillCenter(); }
void setFillCenter(Image& i, bool v) { i.setFillCenter(v); }
Image::FillMethod fillMethod(const Image& i) { return i.fillMethod(); }
void setFillMethod(Image& i, Image::FillMethod m) { i.setFillMethod(m); }
// Values are forwarded as given; this layer does no range check on the amount, and neither does
// the JSON reader.
float fillAmount(const Image& i) { return i.fillAmount(); }
void setFillAmount(Image& i, float a) { i.setFillAmount(a); }
bool preserveAspect(const Image& i) { return i.preserveAspect(); }
void setPreserveAspect(Image& i, bool v) { i.setPreserveAspect(v); }
float pixelsPerUnitMultiplier(const Image& i) { return i.pixelsPerUnitMultiplier(); }
void setPixelsPerUnitMultiplier(Image& i, float v) { i.setPixelsPerUnitMultiplier(v); }

using ui::RawImage;
// The texture is typed as the general engine::Object, matching the JSON reader, so RawImage is not
// tied to one asset class here.
std::shared_ptr<Object> rawTexture(const RawImage& r) { return r.texture(); }
void setRawTexture(RawImage& r, std::shared_ptr<Object> texture) { r.setTexture(std::move(texture)); }
Rect uvRect(const RawImage& r) { return r.uvRect(); }
void setUvRect(RawImage& r, const Rect& uv) { r.setUvRect(uv); }

using ui::Text;
// Passes on the reference that Text::text() returns, so no copy is made here. If that member were
// changed to return by value, this function would return a dangling reference and would have to
// return by value too.
const std::string& text(const Text& t) { return t.text(); }
void setText(Text& t, const std::string& s) { t.setText(s); }
std::shared_ptr<engine::Font> font(const Text& t) { return t.font(); }
void setFont(Text& t, std::shared_ptr<engine::Font> f) { t.setFont(std::move(f)); }
int fontSize(const Text& t) { return t.fontSize(); }
void setFontSize(Text& t, int size) { t.setFontSize(size); }
Text::FontStyle fontStyle(const Text& t) { return t.fontStyle(); }
void setFontStyle(Text& t, Text::FontStyle s) { t.setFontStyle(s); }
float lineSpacing(const Text& t) { return t.lineSpacing(); }
void setLineSpacing(Text& t, float s) { t.setLineSpacing(s); }
// Three names lead to one setting: this function, Lua's "supportRichText" and the JSON key
// "richText".
bool richText(const Text& t) { return t.supportRichText(); }
void setRichText(Text& t, bool v) { t.setSupportRichText(v); }
render::TextAnchor alignment(const Text& t) { return t.alignment(); }
void setAlignment(Text& t, render::TextAnchor a) { t.setAlignment(a); }
render::HorizontalWrapMode horizontalOverflow(const Text& t) { return t.horizontalOverflow(); }
void setHorizontalOverflow(Text& t, render::HorizontalWrapMode m) { t.setHorizontalOverflow(m); }
render::VerticalWrapMode verticalOverflow(const Text& t) { return t.verticalOverflow(); }
void setVerticalOverflow(Text& t, render::VerticalWrapMode m) { t.setVerticalOverflow(m); }
// Takes a non-const Text, as does preferredHeight, unlike the other getters here. Reading these
// sizes may therefore change the component, so they should not be treated as free of side effects.
float preferredWidth(Text& t) { return t.preferredWidth(); }
float preferredHeight(Text& t) { return t.preferredHeight(); }


}  // namespace

void describeGraphicClasses() {
  // The fade functions are methods with a duration, while color sets the value directly.
  component<Graphic>("Graphic")
      .property<&color, &setColor>("color")
      .property<&raycastTarget, &setRaycastTarget>("raycastTarget")
      .property<&material, &setMaterial>("material")
      .property<&graphicRect>("rectTransform")
      .property<&graphicCanvas>("canvas")
      .property<&graphicDepth>("depth")
      .method<&crossFadeColor>("CrossFadeColor")
      .method<&crossFadeAlpha>("CrossFadeAlpha");

  using Type = Image::Type;
  using Fill = Image::FillMethod;
  // SetNativeSize needs no adapter and is bound as a member function. Type and FillMethod are
  // enumerations attached to the Image class. Their names also appear in UiFields.cpp, where the
  // position in the list becomes the enum value; here the order has no effect.
  component<Image, Graphic>("Image")
      .property<&sprite, &setSprite>("sprite")
      .property<&overrideSprite, &setOverrideSprite>("overrideSprite")
      .property<&imageType, &setImageType>("type")
      .property<&fillCenter, &setFillCenter>("fillCenter")
      .property<&fillMethod, &setFillMethod>("fillMethod")
      .property<&fillAmount, &setFillAmount>("fillAmount")
      .property<&preserveAspect, &setPreserveAspect>("preserveAspect")
      .property<&pixelsPerUnitMultiplier, &setPixelsPerUnitMultiplier>("pixelsPerUnitMultiplier")
      .method<&Image::SetNativeSize>("SetNativeSize")
      .enumeration<Type>("Type", {{"Simple", Type::Simple},
                                  {"Sliced", Type::Sliced},
                                  {"Tiled", Type::Tiled},
                                  {"Filled", Type::Filled}})
      .enumeration<Fill>("FillMethod", {{"LeftToRight", Fill::LeftToRight},
                                        {"RightToLeft", Fill::RightToLeft},
                                        {"BottomToTop", Fill::BottomToTop},
                                        {"TopToBottom", Fill::TopToBottom}});

  // Names Graphic as a base, so a RawImage can be passed where Lua code expects a Graphic, for
  // instance to CrossFadeAlpha.
  component<RawImage, Graphic>("RawImage")
      .property<&rawTexture, &setRawTexture>("texture")
      .property<&uvRect, &setUvRect>("uvRect")
      .method<&RawImage::SetNativeSize>("SetNativeSize");

  using Style = Text::FontStyle;
  // The preferred sizes are read-only. The properties for style, alignment and overflow take
  // values of the enum classes described below.
  component<Text, Graphic>("Text")
      .property<&text, &setText>("text")
      .property<&font, &setFont>("font")
      .property<&fontSize, &setFontSize>("fontSize")
      .property<&fontStyle, &setFontStyle>("fontStyle")
      .property<&lineSpacing, &setLineSpacing>("lineSpacing")
      .property<&richText, &setRichText>("supportRichText")
      .property<&alignment, &setAlignment>("alignment")
      .property<&horizontalOverflow, &setHorizontalOverflow>("horizontalOverflow")
      .property<&verticalOverflow, &setVerticalOverflow>("verticalOverflow")
      .property<&preferredWidth>("preferredWidth")
      .property<&preferredHeight>("preferredHeight");

  // FontStyle belongs to Text in C++, but it is described as a class of its own, so scripts write
  // FontStyle.Bold and not Text.FontStyle.Bold.
  luavm::Class<Style>("FontStyle")
      .constant("Normal", Style::Normal)
      .constant("Bold", Style::Bold)
      .constant("Italic", Style::Italic)
      .constant("BoldAndItalic", Style::BoldAndItalic);
  using Anchor = render::TextAnchor;
  // The same nine names as kAnchors in UiFields.cpp. A change to render::TextAnchor has to be
  // carried into both lists, and in kAnchors the order must follow the enum values.
  luavm::Class<Anchor>("TextAnchor")
      .constant("UpperLeft", Anchor::UpperLeft)
      .constant("UpperCenter", Anchor::UpperCenter)
      .constant("UpperRight", Anchor::UpperRight)
      .constant("MiddleLeft", Anchor::MiddleLeft)
      .constant("MiddleCenter", Anchor::MiddleCenter)
      .constant("MiddleRight", Anchor::MiddleRight)
      .constant("LowerLeft", Anchor::LowerLeft)
      .constant("LowerCenter", Anchor::LowerCenter)
      .constant("LowerRight", Anchor::LowerRight);
  // Horizontal and vertical wrapping are separate enum types although both have an "Overflow"
  // constant, so each property should be given the constant from its own class.
  luavm::Class<render::HorizontalWrapMode>("HorizontalWrapMode")
      .constant("Wrap", render::HorizontalWrapMode::Wrap)
      .constant("Overflow", render::HorizontalWrapMode::Overflow);
  luavm::Class<render::VerticalWrapMode>("VerticalWrapMode")
      .constant("Truncate", render::VerticalWrapMode::Truncate)
      .constant("Overflow", render::VerticalWrapMode::Overflow);
}

}  // namespace uilua
