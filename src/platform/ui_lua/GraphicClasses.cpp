/*
 * Describes the drawable UI components to Lua: the shared Graphic base, then Image, RawImage and
 * Text, and last the enumerations that text properties use. Image, RawImage and Text name Graphic
 * as their base, so colour, material and fades are bound once, on Graphic. The bindings hold no
 * state: each property or method reaches straight into the component that Lua has a handle to. The
 * component registry must be filled before this runs, because the component classes take their
 * names from it.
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
#include "platform/engine_lua/ComponentClass.h"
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
// The last argument may be left out and then counts as true, so the fade covers red, green and
// blue. An explicit false is kept, since value_or replaces just a missing value.
void crossFadeColor(Graphic& g, const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                    std::optional<bool> useRGB) {
  g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
}
void crossFadeAlpha(Graphic& g, float alpha, float duration, bool ignoreTimeScale) {
  g.CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}

using ui::Image;
using Sprite = std::shared_ptr<engine::Sprite>;

using ui::RawImage;

using ui::Text;

}  // namespace

void describeGraphicClasses() {
  // rectTransform, canvas and depth are bound with a getter alone, so a script can read them but
  // not assign them.
  enginelua::component<Graphic>()
      .property<&Graphic::color, &Graphic::setColor>("color")
      .property<&Graphic::raycastTarget, &Graphic::setRaycastTarget>("raycastTarget")
      .property<&Graphic::material, &Graphic::setMaterial>("material")
      .property<&Graphic::rectTransform>("rectTransform")
      .property<&Graphic::canvas>("canvas")
      .property<&Graphic::depth>("depth")
      .method<&crossFadeColor>("CrossFadeColor")
      .method<&crossFadeAlpha>("CrossFadeAlpha");

  // The two enumerations are attached to Image itself, and their names come from tables in render.
  // A name changed there changes what scripts have to write.
  enginelua::component<Image, Graphic>()
      .property<&Image::sprite, &Image::setSprite>("sprite")
      .property<&Image::overrideSprite, &Image::setOverrideSprite>("overrideSprite")
      .property<&Image::type, &Image::setType>("type")
      .property<&Image::fillCenter, &Image::setFillCenter>("fillCenter")
      .property<&Image::fillMethod, &Image::setFillMethod>("fillMethod")
      .property<&Image::fillAmount, &Image::setFillAmount>("fillAmount")
      .property<&Image::preserveAspect, &Image::setPreserveAspect>("preserveAspect")
      .property<&Image::pixelsPerUnitMultiplier, &Image::setPixelsPerUnitMultiplier>("pixelsPerUnitMultiplier")
      .method<&Image::SetNativeSize>("SetNativeSize")
      .enumeration("Type", render::kSpriteDrawModeNames)
      .enumeration("FillMethod", render::kFillDirectionNames);

  // SetNativeSize is bound here and on Image separately, not on Graphic, so Text does not get it
  // from the shared base.
  enginelua::component<RawImage, Graphic>()
      .property<&RawImage::texture, &RawImage::setTexture>("texture")
      .property<&RawImage::uvRect, &RawImage::setUvRect>("uvRect")
      .method<&RawImage::SetNativeSize>("SetNativeSize");

  // preferredWidth and preferredHeight have no setter: they are results a script reads, for
  // example to size a box around the text.
  enginelua::component<Text, Graphic>()
      .property<&Text::text, &Text::setText>("text")
      .property<&Text::font, &Text::setFont>("font")
      .property<&Text::fontSize, &Text::setFontSize>("fontSize")
      .property<&Text::fontStyle, &Text::setFontStyle>("fontStyle")
      .property<&Text::lineSpacing, &Text::setLineSpacing>("lineSpacing")
      .property<&Text::supportRichText, &Text::setSupportRichText>("supportRichText")
      .property<&Text::alignment, &Text::setAlignment>("alignment")
      .property<&Text::horizontalOverflow, &Text::setHorizontalOverflow>("horizontalOverflow")
      .property<&Text::verticalOverflow, &Text::setVerticalOverflow>("verticalOverflow")
      .property<&Text::preferredWidth>("preferredWidth")
      .property<&Text::preferredHeight>("preferredHeight");

  // These four enumerations are classes of their own rather than members of Text, unlike Type and
  // FillMethod, which belong to Image.
  luavm::Class<Text::FontStyle>("FontStyle").constants(Text::kFontStyleNames);
  luavm::Class<render::TextAnchor>("TextAnchor").constants(render::kTextAnchorNames);
  luavm::Class<render::HorizontalWrapMode>("HorizontalWrapMode").constants(render::kHorizontalWrapModeNames);
  luavm::Class<render::VerticalWrapMode>("VerticalWrapMode").constants(render::kVerticalWrapModeNames);
}

}  // namespace uilua
