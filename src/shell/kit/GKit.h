#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "shell/kit/DateTime.h"

namespace engine {
class ParticleSystem;
class Camera;
class Texture2D;
}  // namespace engine
namespace render {
class RenderTexture;
}
namespace ui {
class Text;
}

namespace shell {

// Small services the Lua content cannot do by itself: version numbers, clocks, length-limited and
// escaped text, encryption, files and platform queries, a UI hit test, texture copies and JPEG export
// (the screenshots are ScreenShots, which runs frame tasks). Texts are UTF-8; lengths and the emoji
// rules count UTF-16 code units. An operation that can fail gives none and says why in `error`, for the
// Lua binding to raise. Main thread only.
class GKit {
 public:
  // Time.

  // major * 1000000 + minor * 1000 + patch; none or empty gives 0. A part that is not a decimal integer
  // (digits only: no sign, no spaces, not empty, within 32 bits) gives none, for the caller to report.
  static std::optional<int32_t> ParseIdentifier(const std::optional<std::string>& version);
  // Whole seconds from 1970-01-01 00:00:00 to `d`, both taken as wall-clock values.
  static int32_t DateTimeToTimeStamp(DateTime d);
  static DateTime TimeStampToDateTime(int32_t t);
  // Low 32 bits of the UTC milliseconds since 1970.
  static uint32_t iclock();
  // Calendar days crossed (times of day ignored) and whole hours between two date-times.
  static int32_t GetNaturalDaysCount(DateTime start, DateTime end);
  static int32_t GetHoursCount(DateTime start, DateTime end);
  static int32_t ServerTime();

  static inline int32_t serverTimeOffset = 0;

  // Text.

  // "{0}" to "{n}" replaced by the values, "{{" and "}}" literal braces; "{0,5}" and "{0,-5}" pad to a
  // width, right or left aligned. None with `error` for a brace that opens nothing or an index past the
  // values.
  static std::optional<std::string> FormatStr(std::string_view format, const std::vector<std::string>& values,
                                              std::string* error);
  // 1 per UTF-16 code unit below 0x80, 2 for every other.
  static int32_t GetStringLength(std::string_view text);
  // The longest prefix whose length does not exceed max(length, 2). A surrogate pair stays whole.
  static std::string GetStringCut(std::string_view text, int32_t length);
  // Code units of 0x80 and up as "\uXXXX" (lower-case hexadecimal).
  static std::string EncodeNonAsciiCharacters(std::string_view text);
  // Drops every surrogate code unit (everything outside the Basic Multilingual Plane) and doubles "%".
  static std::string FilterEmojiString(std::string_view text);
  static bool StringHasEmoji(std::string_view text);
  // URL-safe Base64 of `j` without padding, followed by 16 hexadecimal digits of MD5(that + s).
  static std::string EncodeXY(std::string_view j, std::string_view s);
  // AES-ECB with PKCS#7 padding under a 16, 24 or 32-byte key, as standard Base64.
  static std::optional<std::string> EncryptText(std::string_view data, std::string_view cryptKey, std::string* error);
  static std::optional<std::string> DecryptText(std::string_view data, std::string_view cryptKey, std::string* error);
  static std::optional<std::string> DecryptTextSafely(std::string_view data, std::string_view cryptKey);
  // 32 bytes: the device identifier's, then the build's filler bytes; bytes of 128 and up read as "?".
  static const std::string& device32BitCryptKey();
  // The key once built; kept for the process (a game restart included).
  static inline std::optional<std::string> deviceCryptKey_;

  // Files, platform and network.

  static bool CreateDirectory(const std::string& path);
  // Names of the files directly in the folder, without those ending in ".meta"; empty for a missing one.
  static std::vector<std::string> ListFile(const std::string& folder);
  static std::string GetPersistentDataPath();
  // "win", "ios", "android" or "unkown".
  static std::string GetPlatformName();
  static int32_t SystemLanguageCode();
  static bool IsPlayWithWifi();
  static bool IsNetworkReachable();
  static bool IsLowMemoryDevice();

  // UI, input and scene.

  // Whether a UI element other than a template lies under the screen point; none with `error` when the
  // scene has no "UI/Canvas" or "UI/EventSystem".
  static std::optional<bool> RayCastUI(float x, float y, std::string* error);
  // The first touch's position, (-10000, -10000, -10000) without one.
  static glm::vec3 GetLastTouchPostion();
  // The index of the label's link under a screen point (seen through `camera` for a camera canvas), -1
  // for none.
  static int32_t TMPFindIntersectingLink(ui::Text& text, glm::vec3 position, const engine::Camera* camera);
  // Whether the particle system's main settings run on unscaled time (on through a time scale of 0).
  static bool ParticleSystemUseUnscaledTime(const engine::ParticleSystem& system);

  // Textures. Every texture returned is new; sizes outside 1 to 16384 (or over 256 MiB of pixels) and
  // non-finite ones give none with an error line.

  // JPEG (quality 1 to 100) as standard Base64, cut into pieces of sliceSize characters.
  static std::optional<std::vector<std::string>> EncodeTextureToJPGAndBase64(const engine::Texture2D& texture,
                                                                             int32_t sliceSize, int32_t quality,
                                                                             std::string* error);
  // Consecutive pieces of sliceSize characters, the last one holding the rest; none for an empty text.
  static std::vector<std::string> CutIntoSlices(std::string_view text, size_t sliceSize);
  static std::shared_ptr<engine::Texture2D> GetRTPixels(const render::RenderTexture& target);
  // JPEG at quality 75, written atomically over `path`; false with an error line on failure.
  static bool SaveRenderTexureToJPG(const render::RenderTexture& target, const std::string& path);
  static bool SaveTexure2DToJPG(const engine::Texture2D& texture, const std::string& path);
  // A readable copy of what the texture draws.
  static std::shared_ptr<engine::Texture2D> DuplicateTexture(const engine::Texture2D& texture);
  // ceil(width) x ceil(height) pixels from (offsetX, offsetY) up; past the right or top edge the last
  // column or row repeats, below or left of the source the first.
  static std::shared_ptr<engine::Texture2D> ScaleTextureCutOut(const engine::Texture2D& texture, int32_t offsetX,
                                                               int32_t offsetY, float originalWidth,
                                                               float originalHeight);
  // trunc(width) x trunc(height) pixels, each the source's bilinear sample at (x / W, y / H).
  static std::shared_ptr<engine::Texture2D> ScaleTexture(const engine::Texture2D& texture, float targetWidth,
                                                         float targetHeight);
  // Pixels whose alpha is at most `less` become `color`; a texture that is not readable is left alone.
  static void CleanTransparentRegion(engine::Texture2D& texture, float less, const engine::Color& color);
};

}  // namespace shell
