// CS.GKit and CS.DateTime as the Lua content calls them.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "platform/render/Renderer.h"
#include "platform/ui_lua/UiClasses.h"
#include "shell/kit/GKit.h"
#include "shell/kit/lua_kit.h"
#include "support/LogCapture.h"

namespace {

// Runs chunks in a Lua environment that knows the UI and kit classes. A fresh world and log belong
// to each test, but the server time offset is static and has to be put back by hand.
class GKitLuaTest : public ::testing::Test {
 protected:
  GKitLuaTest() {
    // Both sets of classes are registered before the environment is created, so that its chunks
    // find them under CS.
    uilua::registerUiClasses();
    shell::registerKitClasses();
    env = luavm::Env::create();
  }
  ~GKitLuaTest() override { shell::GKit::serverTimeOffset = 0; }
  // A failed chunk is recorded without ending the test, so the checks after it still run.
  void run(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    EXPECT_TRUE(result.ok()) << result.error();
  }
  // The error a chunk raises ("" when it runs).
  std::string failure(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    // Success gives an empty text, in which no expected message can be found, so a chunk that
    // wrongly runs fails its check too.
    return result.ok() ? std::string() : result.error();
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(GKitLuaTest, DateTimesAndClocks) {
  // 86399 is one second short of a day. Natural days count midnights crossed, so two minutes
  // around New Year give 1, while hours are whole ones: 10859 s give 3. Ticks are 100 ns steps
  // from year 1. The server clock may differ by 2 s because the two times are read one after the
  // other.
  run(R"(
    local GKit = CS.GKit
    local d = CS.DateTime(2027, 1, 1, 0, 0, 0)
    assert(GKit.DateTimeToTimeStamp(d) == 1798761600)
    local back = GKit.TimeStampToDateTime(1798761600)
    assert(back == d and back.Year == 2027 and back.Month == 1 and back.Hour == 0, tostring(back))
    assert(tostring(GKit.TimeStampToDateTime(86399)) == "1970-01-01 23:59:59")
    assert(GKit.GetNaturalDaysCount(CS.DateTime(2026, 12, 31, 23, 59), CS.DateTime(2027, 1, 1, 0, 1)) == 1)
    assert(GKit.GetHoursCount(d, d:AddSeconds(3 * 3600 + 59)) == 3)
    assert(d < d:AddDays(1) and d:AddDays(1).Day == 2)
    assert(CS.DateTime(1, 1, 1).Ticks == 0 and CS.DateTime(1970, 1, 1).Ticks == 621355968000000000)
    assert(math.type(GKit.iclock()) == "integer")
    GKit.serverTimeOffset = 3600
    assert(GKit.serverTimeOffset == 3600)
    assert(math.abs(GKit.ServerTime - (GKit.DateTimeToTimeStamp(CS.DateTime.Now) + 3600)) <= 2)
  )");
  // Lua's assignment went to the C++ static itself and not to a copy.
  EXPECT_EQ(shell::GKit::serverTimeOffset, 3600);
  EXPECT_NE(failure("CS.DateTime(2027, 2, 30)").find("is not a date"), std::string::npos);
  // 0/0 is not a number in Lua, and 1e12 s is over 31,000 years, so each of these leaves the
  // calendar in either direction or has no place in it.
  for (const char* far : {"0/0", "1e300", "-1e12", "1e12"})
    EXPECT_NE(failure(std::string("CS.DateTime(2027, 1, 1):AddSeconds(") + far + ")").find("from year 1 to 9999"),
              std::string::npos) << far;
  // Half a second past the last whole second still belongs to year 9999, so the upper limit must
  // not refuse it.
  run("assert(CS.DateTime(9999, 12, 31, 23, 59, 59):AddSeconds(0.5).Year == 9999)");
}

TEST_F(GKitLuaTest, TextOperationsTakeNoneWhereAllowedAndRaiseOnBadInput) {
  // Version parts weigh a thousand each: 10.0.1 gives 10 × 1000000 + 0 × 1000 + 1 = 10000001. The
  // emoji adds 4 to the length of ab, making 6. Filtering drops the emoji and doubles the percent
  // sign. The raw C++ string leaves the escapes for Lua to read.
  run(R"(
    local GKit = CS.GKit
    assert(GKit.ParseIdentifier(nil) == 0 and GKit.ParseIdentifier("10.0.1") == 10000001)
    assert(GKit.FormatStr("{0}", 7) == "7")
    assert(GKit.FormatStr("{0}|{1}|{2}|{3}", 1, 1.5, true, nil) == "1|1.5|True|")
    assert(GKit.FormatStr("{6}{5}{4}{3}{2}{1}{0}", "a", "b", "c", "d", "e", "f", "g") == "gfedcba")
    assert(GKit.GetStringLength(nil) == 0 and GKit.GetStringLength("ab\u{1F600}") == 6)
    assert(GKit.GetStringCut(nil, 3) == nil and GKit.GetStringCut("abc", 1) == "ab")
    assert(GKit.EncodeNonAsciiCharacters("a\u{e9}") == "a\\u00e9")
    assert(GKit.FilterEmojiString("50%\u{1F600}") == "50%%" and GKit.StringHasEmoji("\u{1F600}"))
    assert(GKit.EncodeXY("ab~~", "x") == "YWJ-fge670389b34b7282e")
    local key = "0123456789abcdef"
    local c = GKit.EncryptText("hello", key)
    assert(c == "Z0x+8454yr2c7JwSWCOmOQ==" and GKit.DecryptText(c, key) == "hello")
    assert(GKit.DecryptTextSafely("not base64!", key) == nil)
    assert(GKit.DecryptTextSafely(c, "short") == nil)
    assert(#GKit.device32BitCryptKey == 32)
  )");
  // The last two differ in where they stop: @@@@ is outside the Base64 alphabet, while AAAA is
  // valid Base64 for three bytes and is refused only when the padding is checked.
  const std::pair<const char*, const char*> errors[] = {
      {"CS.GKit.ParseIdentifier('1.x')", "is not a version number"},
      {"CS.GKit.FormatStr('{1}', 1)", "has no value"},
      {"CS.GKit.EncryptText('x', 'short')", "16, 24 or 32"},
      {"CS.GKit.DecryptText('@@@@', '0123456789abcdef')", "not Base64"},
      {"CS.GKit.DecryptText('AAAA', '0123456789abcdef')", "bad padding"},
  };
  for (auto [code, why] : errors) EXPECT_NE(failure(code).find(why), std::string::npos) << code;
}

TEST_F(GKitLuaTest, FilesEnumerationsAndTextures) {
  std::ofstream(world.persistentPath() + "/a.txt") << "x";
  // The .meta companion must be missing from the listing, which is why just one file is expected.
  std::ofstream(world.persistentPath() + "/a.txt.meta") << "x";
  // The enumeration is added to the table passed in, so keep survives. The pixel's alpha 0 lies
  // under the 0.5 threshold, so its red turns to the green given. Sizes that are negative or far
  // too large return nil instead of raising. The encoded picture comes back in slices of 16
  // characters.
  run(R"(
    local GKit = CS.GKit
    local root = GKit.GetPersistentDataPath()
    local files = GKit.ListFile(root)
    assert(#files == 1 and files[1] == "a.txt", #files)
    GKit.CreateDirectory(root .. "x/y")
    assert(#GKit.ListFile(root .. "x/y") == 0 and #GKit.ListFile(root .. "none") == 0)
    assert(type(GKit.GetPlatformName()) == "string" and GKit.SystemLanguageCode() >= 0)

    local t = GKit.TraveEnumToLuaTable(CS.CustomProfilePresenter.SetState, {keep = 1})
    assert(t.Seted == 0 and t.None == 1 and t.UseLocal == 2 and t.keep == 1)

    local tex = CS.Texture2D(4, 4)
    tex:SetPixel(0, 0, CS.Color(1, 0, 0, 0))
    GKit.CleanTransparentRegion(tex, 0.5, CS.Color(0, 1, 0, 1))
    local px = tex:GetPixel(0, 0)
    assert(px.g == 1 and px.r == 0)
    local small = GKit.ScaleTexture(tex, 2, 2)
    assert(small.width == 2 and small.height == 2)
    assert(GKit.ScaleTexture(tex, -1, 2) == nil and GKit.ScaleTextureCutOut(tex, 0, 0, 1e9, 1) == nil)
    assert(GKit.DuplicateTexture(tex).isReadable)
    local slices = GKit.EncodeTextureToJPGAndBase64(tex, 16, 75)
    assert(#slices > 1 and #slices[1] == 16)
    GKit.SaveTexure2DToJPG(tex, root .. "t.jpg")
    local rt = CS.RenderTexture(3, 2)
    assert(GKit.GetRTPixels(rt).width == 3)
  )");
  // A slice length of 0 could never use up the text, so it is raised as an error.
  EXPECT_NE(failure("CS.GKit.EncodeTextureToJPGAndBase64(CS.Texture2D(2, 2), 0, 75)").find("not positive"),
            std::string::npos);
  EXPECT_NE(failure("CS.GKit.RayCastUI(1, 1)").find("UI/Canvas"), std::string::npos);
  EXPECT_NE(failure("CS.GKit.ScreenShot_ReadPixels('x')").find("needs a callback"), std::string::npos);
}

TEST_F(GKitLuaTest, ScreenshotsCallLuaWithANewTexture) {
  engine::Screen::setResolution(20, 10);
  render::Renderer::install();
  // The callbacks store the textures in Lua globals, because the pictures are looked at only in a
  // later chunk, after a frame has been stepped.
  run(R"(
    CS.GKit.ScreenShot_ReadPixels("shot", function(t) shot = t end)
    CS.GKit.ScreenShot_ScreenCapture("shot", function(t) capture = t end)
  )");
  world.step();
  run("assert(shot.width == 20 and shot.height == 10 and capture.width == 20)");
  // The renderer is installed for the whole process, so it is removed again before the next test.
  render::Renderer::uninstall();
}

}  // namespace
