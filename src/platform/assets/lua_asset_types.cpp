/*
 * Registers the asset classes with the Lua binding layer. Small free functions adapt the C++
 * getters to plain signatures that can be passed as template arguments, and describeAssetTypes
 * ties them to the names scripts use. The engine classes have to be described first, because each
 * asset class names Object as its base. The properties are given getters alone, so a new writable
 * member would need more than an adapter like these.
 */
#include "platform/assets/lua_asset_types.h"

#include "platform/assets/AudioClip.h"
#include "platform/assets/Material.h"
#include "platform/assets/ScriptableAsset.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/TextAsset.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Class.h"

namespace engine {
namespace {

// The adapters return by value, so no reference into an asset's own fields leaves through them;
// the shared pointer shares ownership of the texture.
std::shared_ptr<Texture2D> spriteTexture(const Sprite& s) { return s.texture(); }
std::string spriteAtlasTag(const Sprite& s) { return s.atlasTag(); }
// The std::string argument converts to the string_view GetSprite takes, and a miss comes back as
// an empty pointer.
std::shared_ptr<Sprite> atlasSprite(const SpriteAtlas& a, const std::string& name) { return a.GetSprite(name); }
// Narrows size_t to int, which holds as long as the count fits an int.
int atlasSpriteCount(const SpriteAtlas& a) { return static_cast<int>(a.spriteCount()); }
std::string atlasTag(const SpriteAtlas& a) { return a.tag(); }
int textureWidth(const Texture2D& t) { return t.width(); }
int textureHeight(const Texture2D& t) { return t.height(); }
float clipLength(const AudioClip& c) { return c.length(); }
int clipChannels(const AudioClip& c) { return c.channels(); }
int clipFrequency(const AudioClip& c) { return c.frequency(); }
std::string assetText(const TextAsset& t) { return t.text(); }
std::string shaderName(const Material& m) { return m.shaderName(); }
// The optional is passed through in these three, so an absent result stays distinct from an empty
// string, 0 or false.
std::optional<std::string> configString(const ScriptableAsset& a, const std::string& field) { return a.getString(field); }
std::optional<double> configNumber(const ScriptableAsset& a, const std::string& field) { return a.getNumber(field); }
std::optional<bool> configBool(const ScriptableAsset& a, const std::string& field) { return a.getBool(field); }

}  // namespace

void describeAssetTypes() {
  enginelua::describeEngineClasses();  // Object, the base of every asset type

  luavm::Class<Texture2D>("Texture2D")
      .base<Object>()
      .property<&textureWidth>("width")
      .property<&textureHeight>("height");
  luavm::Class<Sprite>("Sprite")
      .base<Object>()
      .property<&spriteTexture>("texture")
      .property<&spriteAtlasTag>("atlasTag")
      .property<&Sprite::isBound>("isBound");
  // A script can compare this tag with a sprite's atlasTag: the SpriteAtlas constructor writes the
  // one into the other for its packed sprites.
  luavm::Class<SpriteAtlas>("SpriteAtlas")
      .base<Object>()
      .property<&atlasTag>("tag")
      .property<&atlasSpriteCount>("spriteCount")
      .method<&atlasSprite>("GetSprite");
  luavm::Class<AudioClip>("AudioClip")
      .base<Object>()
      .property<&clipLength>("length")
      .property<&clipChannels>("channels")
      .property<&clipFrequency>("frequency");
  // The bytes are returned unchanged, so a binary entry is also read through "text".
  luavm::Class<TextAsset>("TextAsset").base<Object>().property<&assetText>("text");
  luavm::Class<Material>("Material").base<Object>().property<&shaderName>("shaderName");
  luavm::Class<ScriptableAsset>("ScriptableAsset")
      .base<Object>()
      .method<&configString>("GetString")
      .method<&configNumber>("GetNumber")
      .method<&configBool>("GetBool");
}

}  // namespace engine
