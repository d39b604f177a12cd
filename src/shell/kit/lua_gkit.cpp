// The Lua face of GKit (CS.GKit), the date-time type (CS.DateTime) and the profile pictures. Failures
// that the kit reports as values are raised here as Lua errors, as the content expects of these calls.
#include <fmt/format.h>
#include <lauxlib.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/AssetCache.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Table.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Text.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/ui_lua/ValueTypes.h"
#include "shell/kit/CustomProfileLoader.h"
#include "shell/kit/CustomProfilePresenter.h"
#include "shell/kit/GKit.h"
#include "shell/kit/ScreenShots.h"
#include "shell/kit/lua_gkit.h"

namespace shell {
// Any Lua value in its text form, for FormatStr.
struct AnyText {
  std::string text;
};
}  // namespace shell

namespace luavm {
template <>
struct IsValueType<shell::DateTime> : std::true_type {};

template <>
struct Stack<shell::AnyText> {
  static constexpr Kinds kinds = kind::Any;
  static constexpr bool byValue = true;
  static bool is(lua_State*, int) { return true; }
  static shell::AnyText get(lua_State* L, int index) {
    switch (lua_type(L, index)) {
      case LUA_TNONE:
      case LUA_TNIL:
        return {};
      case LUA_TBOOLEAN:
        return {lua_toboolean(L, index) ? "True" : "False"};
      case LUA_TNUMBER:
        if (lua_isinteger(L, index)) return {std::to_string(lua_tointeger(L, index))};
        return {fmt::format("{}", lua_tonumber(L, index))};
      default: {
        size_t size = 0;
        const char* text = luaL_tolstring(L, index, &size);
        shell::AnyText out{std::string(text, size)};
        lua_pop(L, 1);
        return out;
      }
    }
  }
};
}  // namespace luavm

namespace shell {
namespace {

using engine::Texture2D;
using Text = std::optional<std::string>;

[[noreturn]] void raise(const char* operation, const std::string& why) {
  throw std::runtime_error(fmt::format("[GKit.{0}] {1}", operation, why));
}

template <class T>
std::shared_ptr<T> keptByAssetCache(std::shared_ptr<T> asset) {
  // Lua holds engine objects by handle only: a texture handed to Lua lives in the asset cache until
  // Object.Destroy or an unload of unused assets.
  if (asset) engine::AssetCache::add(asset);
  return asset;
}

// Date-times.
DateTime newDateTime(int year, int month, int day, std::optional<int> hour, std::optional<int> minute,
                     std::optional<int> second, std::optional<int> millisecond) {
  int h = hour.value_or(0), mi = minute.value_or(0), s = second.value_or(0), ms = millisecond.value_or(0);
  if (!DateTime::Valid(year, month, day, h, mi, s, ms))
    throw std::runtime_error(fmt::format("[DateTime] {0}-{1}-{2} {3}:{4}:{5}.{6} is not a date and time", year, month,
                                         day, h, mi, s, ms));
  return DateTime::FromParts(year, month, day, h, mi, s, ms);
}
DateTime now() { return DateTime::Now(); }
DateTime utcNow() { return DateTime::UtcNow(); }
DateTime addSeconds(const DateTime& d, double s) {
  if (!std::isfinite(s) || !d.inRange(s))
    throw std::runtime_error(fmt::format("[DateTime.AddSeconds] {0} + {1} s is not a date from year 1 to 9999", d.text(), s));
  return d.addSeconds(s);
}
DateTime addDays(const DateTime& d, double days) { return addSeconds(d, days * 86400.0); }
int year(const DateTime& d) { return d.year(); }
int month(const DateTime& d) { return d.month(); }
int day(const DateTime& d) { return d.day(); }
int hour(const DateTime& d) { return d.hour(); }
int minute(const DateTime& d) { return d.minute(); }
int second(const DateTime& d) { return d.second(); }
int millisecond(const DateTime& d) { return d.millisecond(); }
int dayOfWeek(const DateTime& d) { return d.dayOfWeek(); }
// Ticks since 0001-01-01, as the content's date-times count them.
int64_t ticks(const DateTime& d) { return d.ticksSinceEpoch() + DateTime::DaysTo1970 * DateTime::TicksPerDay; }
std::string dateText(const DateTime& d) { return d.text(); }
bool dateEqual(const DateTime& a, const DateTime& b) { return a == b; }
bool dateLess(const DateTime& a, const DateTime& b) { return a < b; }
bool dateLessEqual(const DateTime& a, const DateTime& b) { return a <= b; }

// Time.
int32_t parseIdentifier(Text version) {
  auto value = GKit::ParseIdentifier(version);
  if (!value) raise("ParseIdentifier", fmt::format("\"{0}\" is not a version number", version.value_or("")));
  return *value;
}
int32_t serverTime() { return GKit::ServerTime(); }

// Text.
std::string format(const char* operation, const std::string& f, std::vector<std::string> values) {
  std::string error;
  auto out = GKit::FormatStr(f, values, &error);
  if (!out) raise(operation, error);
  return *out;
}
std::string format1(const std::string& f, AnyText a) { return format("FormatStr", f, {a.text}); }
std::string format2(const std::string& f, AnyText a, AnyText b) { return format("FormatStr", f, {a.text, b.text}); }
std::string format3(const std::string& f, AnyText a, AnyText b, AnyText c) {
  return format("FormatStr", f, {a.text, b.text, c.text});
}
std::string format4(const std::string& f, AnyText a, AnyText b, AnyText c, AnyText d) {
  return format("FormatStr", f, {a.text, b.text, c.text, d.text});
}
std::string format5(const std::string& f, AnyText a, AnyText b, AnyText c, AnyText d, AnyText e) {
  return format("FormatStr", f, {a.text, b.text, c.text, d.text, e.text});
}
std::string format6(const std::string& f, AnyText a, AnyText b, AnyText c, AnyText d, AnyText e, AnyText g) {
  return format("FormatStr", f, {a.text, b.text, c.text, d.text, e.text, g.text});
}
std::string format7(const std::string& f, AnyText a, AnyText b, AnyText c, AnyText d, AnyText e, AnyText g,
                    AnyText h) {
  return format("FormatStr", f, {a.text, b.text, c.text, d.text, e.text, g.text, h.text});
}
int32_t stringLength(Text text) { return text ? GKit::GetStringLength(*text) : 0; }
Text stringCut(Text text, int32_t length) {
  if (!text) return text;
  return GKit::GetStringCut(*text, length);
}
std::string encodeNonAscii(const std::string& text) { return GKit::EncodeNonAsciiCharacters(text); }
std::string filterEmoji(const std::string& text) { return GKit::FilterEmojiString(text); }
bool hasEmoji(const std::string& text) { return GKit::StringHasEmoji(text); }
std::string encodeXY(const std::string& j, const std::string& s) { return GKit::EncodeXY(j, s); }
std::string encryptText(const std::string& data, const std::string& key) {
  std::string error;
  auto out = GKit::EncryptText(data, key, &error);
  if (!out) raise("EncryptText", error);
  return *out;
}
std::string decryptText(const std::string& data, const std::string& key) {
  std::string error;
  auto out = GKit::DecryptText(data, key, &error);
  if (!out) raise("DecryptText", error);
  return *out;
}
Text decryptTextSafely(Text data, Text key) {
  if (!data || !key) return std::nullopt;
  return GKit::DecryptTextSafely(*data, *key);
}
std::string deviceKey() { return GKit::device32BitCryptKey(); }

// UI and scene.
bool rayCastUI(float x, float y) {
  std::string error;
  auto hit = GKit::RayCastUI(x, y, &error);
  if (!hit) raise("RayCastUI", error);
  return *hit;
}
int32_t findLink(ui::Text& text, const glm::vec3& position, engine::Camera* camera) {
  return GKit::TMPFindIntersectingLink(text, position, camera);
}
// Copies the members of an enumeration (a table of integers, such as CS.XUpdater.UpdateStage) into `t`.
luavm::Table traveEnum(luavm::Table enumeration, luavm::Table t) {
  if (!enumeration || !t) raise("TraveEnumToLuaTable", "needs an enumeration and a table");
  enumeration.forEach([&](const luavm::Value& key, const luavm::Value& value) {
    auto name = key.type() == luavm::Type::String ? key.as<std::string>() : std::nullopt;
    auto number = value.as<int64_t>();
    if (name && number && *number >= INT32_MIN && *number <= INT32_MAX) t.set(*name, static_cast<int32_t>(*number));
  });
  return t;
}

// Textures.
std::vector<std::string> encodeJpegBase64(const Texture2D& texture, int32_t sliceSize, int32_t quality) {
  std::string error;
  auto out = GKit::EncodeTextureToJPGAndBase64(texture, sliceSize, quality, &error);
  if (!out) raise("EncodeTextureToJPGAndBase64", error);
  return std::move(*out);
}
std::shared_ptr<Texture2D> rtPixels(const render::RenderTexture& rt) { return keptByAssetCache(GKit::GetRTPixels(rt)); }
std::shared_ptr<Texture2D> duplicate(const Texture2D& t) { return keptByAssetCache(GKit::DuplicateTexture(t)); }
std::shared_ptr<Texture2D> cutOut(const Texture2D& t, int32_t x, int32_t y, float w, float h) {
  return keptByAssetCache(GKit::ScaleTextureCutOut(t, x, y, w, h));
}
std::shared_ptr<Texture2D> scale(const Texture2D& t, float w, float h) {
  return keptByAssetCache(GKit::ScaleTexture(t, w, h));
}
void saveTarget(const render::RenderTexture& rt, const std::string& path) { GKit::SaveRenderTexureToJPG(rt, path); }
void saveTexture(const Texture2D& t, const std::string& path) { GKit::SaveTexure2DToJPG(t, path); }

// Screenshots hand their texture to a Lua function.
ScreenShots::Callback screenshotCallback(const char* operation, luavm::Function<void(std::shared_ptr<Texture2D>)> f) {
  if (!f) raise(operation, "needs a callback: the texture is handed over only through it");
  return [f = std::move(f)](std::shared_ptr<Texture2D> t) { f(keptByAssetCache(std::move(t))); };
}
void screenCapture(Text fileName, luavm::Function<void(std::shared_ptr<Texture2D>)> f) {
  ScreenShots::ScreenCapture(fileName.value_or(""), screenshotCallback("ScreenShot_ScreenCapture", std::move(f)));
}
void readPixels(Text fileName, luavm::Function<void(std::shared_ptr<Texture2D>)> f) {
  ScreenShots::ReadPixels(fileName.value_or(""), screenshotCallback("ScreenShot_ReadPixels", std::move(f)));
}
void readPixelsWithCamera(engine::Camera& camera, Text fileName, luavm::Function<void(std::shared_ptr<Texture2D>)> f) {
  ScreenShots::ReadPixelsWithCamera(&camera, fileName.value_or(""),
                                    screenshotCallback("ScreenShot_ReadPixelsWithCamera", std::move(f)));
}

// Profile pictures.
int32_t presenterState(const CustomProfilePresenter& p) { return static_cast<int32_t>(p.state()); }
void setCustomProfile(CustomProfilePresenter& p, std::shared_ptr<engine::Sprite> sprite, Text id, Text version) {
  p.SetCustomProfile(std::move(sprite), id.value_or(""), version.value_or(""));
}

}  // namespace

void describeGKit() {
  luavm::Class<DateTime>("DateTime")
      .factory<&newDateTime>()
      .staticProperty<&now>("Now")
      .staticProperty<&utcNow>("UtcNow")
      .property<&year>("Year")
      .property<&month>("Month")
      .property<&day>("Day")
      .property<&hour>("Hour")
      .property<&minute>("Minute")
      .property<&second>("Second")
      .property<&millisecond>("Millisecond")
      .property<&dayOfWeek>("DayOfWeek")
      .property<&ticks>("Ticks")
      .method<&addSeconds>("AddSeconds")
      .method<&addDays>("AddDays")
      .method<&dateText>("ToString")
      .metamethod<&dateText>("__tostring")
      .metamethod<&dateEqual>("__eq")
      .metamethod<&dateLess>("__lt")
      .metamethod<&dateLessEqual>("__le");

  luavm::Class<GKit>("GKit")
      .staticProperty<&GKit::serverTimeOffset>("serverTimeOffset")
      .staticProperty<&serverTime>("ServerTime")
      .staticProperty<&deviceKey>("device32BitCryptKey")
      .function<&GKit::TimeStampToDateTime>("TimeStampToDateTime")
      .function<&GKit::DateTimeToTimeStamp>("DateTimeToTimeStamp")
      .function<&GKit::iclock>("iclock")
      .function<&GKit::GetNaturalDaysCount>("GetNaturalDaysCount")
      .function<&GKit::GetHoursCount>("GetHoursCount")
      .function<&parseIdentifier>("ParseIdentifier")
      .function<&format1>("FormatStr")
      .function<&format2>("FormatStr")
      .function<&format3>("FormatStr")
      .function<&format4>("FormatStr")
      .function<&format5>("FormatStr")
      .function<&format6>("FormatStr")
      .function<&format7>("FormatStr")
      .function<&stringLength>("GetStringLength")
      .function<&stringCut>("GetStringCut")
      .function<&encodeNonAscii>("EncodeNonAsciiCharacters")
      .function<&filterEmoji>("FilterEmojiString")
      .function<&hasEmoji>("StringHasEmoji")
      .function<&encodeXY>("EncodeXY")
      .function<&encryptText>("EncryptText")
      .function<&decryptText>("DecryptText")
      .function<&decryptTextSafely>("DecryptTextSafely")
      .function<&GKit::CreateDirectory>("CreateDirectory")
      .function<&GKit::ListFile>("ListFile")
      .function<&GKit::GetPersistentDataPath>("GetPersistentDataPath")
      .function<&GKit::GetPlatformName>("GetPlatformName")
      .function<&GKit::SystemLanguageCode>("SystemLanguageCode")
      .function<&GKit::IsPlayWithWifi>("IsPlayWithWifi")
      .function<&GKit::IsNetworkReachable>("IsNetworkReachable")
      .function<&rayCastUI>("RayCastUI")
      .function<&GKit::ParticleSystemUseUnscaledTime>("ParticleSystemUseUnscaledTime")
      .function<&GKit::GetLastTouchPostion>("GetLastTouchPostion")
      .function<&findLink>("TMPFindIntersectingLink")
      .function<&traveEnum>("TraveEnumToLuaTable")
      .function<&encodeJpegBase64>("EncodeTextureToJPGAndBase64")
      .function<&rtPixels>("GetRTPixels")
      .function<&saveTarget>("SaveRenderTexureToJPG")
      .function<&saveTexture>("SaveTexure2DToJPG")
      .function<&duplicate>("DuplicateTexture")
      .function<&cutOut>("ScaleTextureCutOut")
      .function<&scale>("ScaleTexture")
      .function<&GKit::CleanTransparentRegion>("CleanTransparentRegion")
      .function<&screenCapture>("ScreenShot_ScreenCapture")
      .function<&readPixels>("ScreenShot_ReadPixels")
      .function<&readPixelsWithCamera>("ScreenShot_ReadPixelsWithCamera");
}

void describeProfileClasses() {
  engine::ComponentRegistry::registerType<CustomProfileLoader>("CustomProfileLoader");
  engine::ComponentRegistry::registerType<CustomProfilePresenter>("CustomProfilePresenter");

  enginelua::component<CustomProfileLoader>()
      .staticProperty<&CustomProfileLoader::smallProfilesFolderName>("smallProfilesFolderName")
      .staticProperty<&CustomProfileLoader::smallProfilesPath, &CustomProfileLoader::setSmallProfilesPath>(
          "smallProfilesPath")
      .function<&CustomProfileLoader::SetBaseUrl>("SetBaseUrl")
      .function<&CustomProfileLoader::ClearUserAvatar>("ClearUserAvatar")
      .function<&CustomProfileLoader::Clear>("Clear");
  enginelua::component<CustomProfilePresenter>()
      .method<&setCustomProfile>("SetCustomProfile")
      .property<&presenterState>("state")
      .enumeration("SetState", CustomProfilePresenter::kSetStateNames);
}

}  // namespace shell
