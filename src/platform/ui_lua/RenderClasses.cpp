/*
 * Gives Lua textures, render targets, sprites, fonts, materials and the camera, and holds the
 * functions that create the first three on a script's behalf. Creation follows one path: check the
 * input, build the object, register it in the asset cache, return it. Refused input is logged and
 * answered with null instead of an exception. The description step first runs the asset types' own
 * description and then adds members to those classes, so that order has to stay.
 */
#include <new>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/AssetCache.h"
#include "platform/assets/Font.h"
#include "platform/assets/lua_asset_types.h"
#include "platform/assets/Material.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::Color;
using engine::Texture2D;
using render::RenderTexture;

// The asset must not be null; the callers here pass the result of make_shared. The cache and the
// caller end up sharing one object.
template <class T>
std::shared_ptr<T> keptByAssetCache(std::shared_ptr<T> asset) {
  // Lua holds engine objects by handle only: what it makes lives in the asset cache, like loaded
  // assets, until Object.Destroy or an unload of unused assets lets it go.
  engine::AssetCache::add(asset);
  // The pointer was copied into the cache call rather than moved, because it is still needed for
  // this return.
  return asset;
}

// A texture or render target of that size for Lua, or none with an error line.
template <class T>
std::shared_ptr<T> made(const char* what, int width, int height) {
  // The size is checked before anything is built, so a width of 0 or one above kMaxSize ends here
  // with a log line and no allocation.
  if (!Texture2D::sizeAllowed(width, height)) {
    engine::Debug::LogError("[{0}] bad size {1}x{2} (1 to {3} pixels a side)", what, width, height, Texture2D::kMaxSize);
    return nullptr;
  }
  // Failed allocation is the one exception turned into null, whether it comes from building the
  // object or from adding it to the cache. Other exceptions pass through to the caller.
  try {
    return keptByAssetCache(std::make_shared<T>("", width, height));
  } catch (const std::bad_alloc&) {
    engine::Debug::LogError("[{0}] no memory for {1}x{2} pixels", what, width, height);
    return nullptr;
  }
}

std::shared_ptr<Texture2D> newTexture(int width, int height) { return made<Texture2D>("Texture2D", width, height); }

// depth is optional so that scripts may pass two or three arguments; both forms give the same kind
// of target.
std::shared_ptr<RenderTexture> newRenderTexture(int width, int height, std::optional<int> depth) {
  (void)depth;  // the software target has no depth buffer
  return made<RenderTexture>("RenderTexture", width, height);
}
void setActiveTarget(std::shared_ptr<RenderTexture> target) { RenderTexture::setActive(std::move(target)); }

// Copies field by field because the sprite has a rectangle type of its own, while render::Rect is
// the one described to Lua as a value.
render::Rect spriteRect(const engine::Sprite& s) { return {s.rect().x, s.rect().y, s.rect().width, s.rect().height}; }
// In pixels from the rectangle's lower-left corner, as content expects of a sprite's pivot.
glm::vec2 spritePivot(const engine::Sprite& s) { return s.pivot() * glm::vec2(s.rect().width, s.rect().height); }

// pivot is normalised (the centre by default), as the rectangle is in the texture's pixels.
std::shared_ptr<engine::Sprite> createSprite(std::shared_ptr<Texture2D> texture, const render::Rect& rect,
                                             std::optional<glm::vec2> pivot) {
  // This test has to come first: the steps below read the texture's size and name through the
  // pointer.
  if (!texture) {
    engine::Debug::LogError("[Sprite.Create] no texture");
    return nullptr;
  }
  // The centre stands in for a missing pivot alone; an explicit (0, 0) is kept as the corner.
  const glm::vec2 p = pivot.value_or(glm::vec2(0.5f));
  const render::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  // NaN and infinity are refused here because no later test looks at the pivot.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    engine::Debug::LogError("[Sprite.Create] pivot ({0}, {1}) is not a finite point", p.x, p.y);
    return nullptr;
  }
  // Finiteness is tested first since comparisons with NaN are false and would let it through.
  // Touching the far edge is allowed: in a 128 pixel wide texture, x 96 with width 32 ends at 128
  // and passes, while x 100 ends at 132 and is refused.
  if (!rect.finite() || rect.empty() || rect.x < 0 || rect.y < 0 || rect.xMax() > whole.width ||
      rect.yMax() > whole.height) {
    engine::Debug::LogError("[Sprite.Create] rectangle ({0}, {1}, {2}, {3}) is not inside the {4}x{5} texture '{6}'",
                            rect.x, rect.y, rect.width, rect.height, texture->width(), texture->height(),
                            texture->name());
    return nullptr;
  }
  const engine::Sprite::Rect r{rect.x, rect.y, rect.width, rect.height};
  // The sprite is passed its texture's name, so sprites cut from one texture are not told apart by
  // name.
  return keptByAssetCache(std::make_shared<engine::Sprite>(texture->name(), texture, r, p));
}

// Material works with a vec4 and Lua with a Color. x, y, z, w stand for r, g, b, a here and in
// setColor, and the two must keep the same order or a colour would come back with its channels
// swapped.
Color getColor(const engine::Material& m, const std::string& name) {
  const glm::vec4 v = m.GetColor(name);
  return {v.x, v.y, v.z, v.w};
}
void setColor(engine::Material& m, const std::string& name, const Color& c) { m.SetColor(name, {c.r, c.g, c.b, c.a}); }
void setTexture(engine::Material& m, const std::string& name, std::shared_ptr<Texture2D> t) {
  m.SetTexture(name, std::move(t));
}

using engine::Camera;

}  // namespace

void describeRenderClasses() {
  // The asset types' own members (sizes, a sprite's texture, a material's shader) are described with
  // them; the drawing layer adds pixels, render targets and material values.
  engine::describeAssetTypes();
  // The asset classes below list both Asset and Object as bases, and a new one should follow the
  // same form.
  luavm::Class<engine::Asset>("Asset").base<engine::Object>();

  // The factory makes creation from Lua go through newTexture, and so through the size check and
  // the asset cache.
  luavm::Class<Texture2D>("Texture2D")
      .base<engine::Asset>()
      .base<engine::Object>()
      .factory<&newTexture>()
      .property<&Texture2D::isReadable>("isReadable")
      .method<&Texture2D::GetPixel>("GetPixel")
      .method<&Texture2D::SetPixel>("SetPixel")
      .method<&Texture2D::GetPixels>("GetPixels")
      .method<&Texture2D::SetPixels>("SetPixels")
      .method<&Texture2D::Reinitialize>("Reinitialize")
      .method<&Texture2D::Apply>("Apply");

  // width and height have no setter, so a script chooses the size at creation. active is a static
  // property, shared by the whole class rather than kept per target.
  luavm::Class<RenderTexture>("RenderTexture")
      .base<engine::Asset>()
      .base<engine::Object>()
      .factory<&newRenderTexture>()
      .property<&RenderTexture::width>("width")
      .property<&RenderTexture::height>("height")
      .staticProperty<&RenderTexture::active, &setActiveTarget>("active");

  // Create takes a normalised pivot, but the pivot property reads back in pixels. A 64x32 sprite
  // made with (0.5, 0.5) reports (32, 16), so the value read must not be passed to Create again as
  // it is.
  luavm::Class<engine::Sprite>("Sprite")
      .base<engine::Asset>()
      .base<engine::Object>()
      .function<&createSprite>("Create")
      .property<&spriteRect>("rect")
      .property<&spritePivot>("pivot");

  luavm::Class<engine::Font>("Font").base<engine::Asset>().base<engine::Object>();

  // Float access is bound directly to the material; colours go through the converters above.
  luavm::Class<engine::Material>("Material")
      .base<engine::Asset>()
      .base<engine::Object>()
      .method<&engine::Material::HasProperty>("HasProperty")
      .method<&engine::Material::GetFloat>("GetFloat")
      .method<&engine::Material::SetFloat>("SetFloat")
      .method<&getColor>("GetColor")
      .method<&setColor>("SetColor")
      .method<&engine::Material::GetTexture>("GetTexture")
      .method<&setTexture>("SetTexture");

  // Camera is a component, so it is described through the component helper and needs the registry
  // filled first, unlike the asset classes above. main is static and can't be assigned from Lua.
  enginelua::component<Camera>()
      .staticProperty<&Camera::main>("main")
      .property<&Camera::targetTexture, &Camera::setTargetTexture>("targetTexture")
      .property<&Camera::cullingMask, &Camera::setCullingMask>("cullingMask")
      .property<&Camera::depth, &Camera::setDepth>("depth")
      .property<&Camera::backgroundColor, &Camera::setBackgroundColor>("backgroundColor")
      .property<&Camera::orthographicSize, &Camera::setOrthographicSize>("orthographicSize")
      .property<&Camera::clearFlags, &Camera::setClearFlags>("clearFlags");
  luavm::Class<engine::CameraClearFlags>("CameraClearFlags").constants(engine::kCameraClearFlagsNames);
}

}  // namespace uilua
