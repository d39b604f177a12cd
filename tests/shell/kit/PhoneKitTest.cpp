/*
 * Checks the phone functions on the simulated platforms, from C++ and through Lua. On Android the
 * calls go to a simulated Java extension, whose class model counts calls and lets a test replace
 * or remove a method. On the other platforms fixed answers come back and the call counts show that
 * Java was not asked. The cached identifier, the callbacks and the platform are static state, so
 * the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/ExtensionActivity.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaHost.h"
#include "platform/android/Permission.h"
#include "platform/engine/Application.h"
#include "platform/luavm/Env.h"
#include "shell/kit/ATTAuth.h"
#include "shell/kit/PhoneKit.h"
#include "shell/kit/lua_kit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using engine::Application;
using engine::RuntimePlatform;
using shell::ATTAuth;
using shell::PhoneKit;
using Text = std::optional<std::string>;

class PhoneKitTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so storage already has a path to hand over. The
  // cached identifier must be cleared because it would answer for the extension in the next test,
  // and the stored callbacks may refer to locals of a test that has ended.
  PhoneKitTest() {
    Application::reset();
    Application::setPersistentDataPath(storage.path());
    android::JavaHost::reset();
    android::Permission::reset();
    PhoneKit::udid.clear();
    PhoneKit::androidBackKey = nullptr;
    ATTAuth::getAuthorizationStatusAction = nullptr;
  }
  // Runs before the members are destroyed, so the application lets go of the data path while the
  // folder still exists.
  ~PhoneKitTest() override { Application::reset(); }

  // Calls made on this object go straight to the extension and are not counted by the class model
  // below, so tests can use them to get expected values.
  static android::ExtensionActivity& extension() { return android::JavaHost::extension(); }
  static android::JavaClassModel& extensionClass() {
    return *android::JavaHost::runtime().findClass(PhoneKit::androidNativeClass);
  }
  std::string file(const std::string& name) {
    const std::string path = storage / name;
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the path is returned.
    std::ofstream(path) << "content";
    return path;
  }

  testsupport::LogCapture log;
  testsupport::TempDir storage;
};

TEST_F(PhoneKitTest, FixedValuesInTheEditorAndOnIos) {
  for (RuntimePlatform platform : {RuntimePlatform::LinuxEditor, RuntimePlatform::IPhonePlayer}) {
    SCOPED_TRACE(static_cast<int>(platform));
    Application::setPlatform(platform);
    EXPECT_EQ(PhoneKit::DeviceUDID(), "");
    EXPECT_EQ(PhoneKit::DeviceUDID("x"), "");
    EXPECT_EQ(PhoneKit::Country(), "CN");
    EXPECT_EQ(PhoneKit::Language(), "editor");
    EXPECT_EQ(PhoneKit::IMEI(), "editor");
    EXPECT_EQ(PhoneKit::MacAddress(), "editor");
    EXPECT_EQ(PhoneKit::AndroidID(), "editor");
    EXPECT_EQ(PhoneKit::IDFA("x"), "editor");
    EXPECT_EQ(PhoneKit::GetCountryFromSIM(), "");
    EXPECT_EQ(PhoneKit::GetIOSATTState(), -1);
    EXPECT_FALSE(PhoneKit::HasNotch());
    EXPECT_EQ(PhoneKit::GetNotchHeight(), 0);
    EXPECT_TRUE(PhoneKit::IsAndroidPermissionGainted("android.permission.CAMERA"));
    // These two return nothing, so their lack of effect is checked after the loop through the
    // clipboard, the settings requests and the call counts.
    PhoneKit::CopyToClipboard("not sent");
    PhoneKit::ToSelfSetting();
  }
  // The empty identifier given on these platforms is not stored, so a later switch to Android
  // would still ask the extension.
  EXPECT_TRUE(PhoneKit::udid.empty());
  EXPECT_EQ(extension().clipboard(), "");
  EXPECT_EQ(extension().settingsPageRequests(), 0);
  for (const char* method : {"DeviceUDID", "Country", "IsNotchScreen", "CopyToClipboard", "ToSelfSetting"}) {
    EXPECT_EQ(extensionClass().calls(method), 0) << method;
  }
}

TEST_F(PhoneKitTest, AndroidValuesComeFromTheExtension) {
  Application::setPlatform(RuntimePlatform::Android);
  extension().setSimCountry("GB");
  extension().setNotchHeight(96);
  EXPECT_EQ(PhoneKit::GetCountryFromSIM(), "GB");
  EXPECT_EQ(PhoneKit::Country(), extension().Country());
  EXPECT_EQ(PhoneKit::Language(), extension().Language());
  EXPECT_EQ(PhoneKit::MacAddress(), extension().MacAddress());
  EXPECT_EQ(PhoneKit::AndroidID(), extension().AndroidID());
  EXPECT_EQ(PhoneKit::IMEI(), "");
  // A channel given by the caller is passed on, so the answer is the extension's own for that
  // channel.
  EXPECT_EQ(PhoneKit::DeviceUDID("other"), extension().DeviceUDID("other"));
  EXPECT_TRUE(PhoneKit::HasNotch());
  EXPECT_EQ(PhoneKit::GetNotchHeight(), 96);
  for (const char* x : {"", "larkspire", "anything"}) EXPECT_EQ(PhoneKit::IDFA(x), "todo android");
  EXPECT_EQ(PhoneKit::GetIOSATTState(), -1);
  PhoneKit::ToSelfSetting();
  EXPECT_EQ(extension().settingsPageRequests(), 1);
  // One call only: the expected values above were read from the object directly, which the class
  // model does not count.
  EXPECT_EQ(extensionClass().calls("GetCountryFromSIM"), 1);
}

TEST_F(PhoneKitTest, PlatformIndependentAnswers) {
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::LinuxEditor}) {
    Application::setPlatform(platform);
    Application::setDeviceModel("Pixel Test");
    EXPECT_EQ(PhoneKit::DeviceModel(), "Pixel Test");
    EXPECT_FALSE(PhoneKit::RequestAppRate());
    PhoneKit::NSLog("ignored");
    // Read before the call and cut to whole milliseconds, so the result cannot be smaller unless
    // the clock is set back. The margin of 5000 leaves room for a slow machine.
    const double before = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    const double ms = PhoneKit::GetAccurateTimeMS();
    EXPECT_EQ(ms, std::floor(ms));
    EXPECT_GE(ms, before);
    EXPECT_LT(ms - before, 5000);
  }
}

TEST_F(PhoneKitTest, IdentifierIsCachedOnlyOnceNotEmpty) {
  Application::setPlatform(RuntimePlatform::Android);
  // Taken from the real method before the definitions below replace it.
  const Text expected = extension().DeviceUDID("larkspire");
  ASSERT_TRUE(expected && !expected->empty());

  // A null and an empty identifier are both handed to the caller as they are but not cached, so
  // the extension is asked again each time and two calls are counted.
  extensionClass().define("DeviceUDID", [](std::string) -> Text { return std::nullopt; });
  EXPECT_EQ(PhoneKit::DeviceUDID(), std::nullopt);
  EXPECT_TRUE(PhoneKit::udid.empty());
  extensionClass().define("DeviceUDID", [](std::string) -> Text { return std::string(); });
  EXPECT_EQ(PhoneKit::DeviceUDID(), "");
  EXPECT_TRUE(PhoneKit::udid.empty());
  EXPECT_EQ(extensionClass().calls("DeviceUDID"), 2);

  std::vector<std::string> channels;
  extensionClass().define("DeviceUDID", [&](std::string channel) -> Text {
    channels.push_back(channel);
    return extension().DeviceUDID(channel);
  });
  EXPECT_EQ(PhoneKit::DeviceUDID(), expected);
  EXPECT_EQ(PhoneKit::DeviceUDID(), expected);
  // Two requests leave one entry: the first asked with the default channel and the second was
  // answered from the cache.
  EXPECT_EQ(channels, std::vector<std::string>{"larkspire"});
  EXPECT_EQ(PhoneKit::udid, *expected);

  // Once cached it no longer depends on the extension, or on the platform.
  extensionClass().remove("DeviceUDID");
  // Without the cache the editor would answer with an empty text, so getting the same identifier
  // shows that the cache is looked at before the platform.
  Application::setPlatform(RuntimePlatform::LinuxEditor);
  EXPECT_EQ(PhoneKit::DeviceUDID(), expected);
}

TEST_F(PhoneKitTest, FailedExtensionCallsSurfaceAsErrors) {
  Application::setPlatform(RuntimePlatform::Android);
  // Two kinds of failure are covered, a Java method that throws and one that does not exist. Both
  // reach the caller as a JavaException and both are logged.
  extensionClass().define("Country", []() -> Text {
    throw android::JavaException("java.lang.SecurityException: denied");
  });
  EXPECT_THROW(PhoneKit::Country(), android::JavaException);
  extensionClass().remove("Language");
  EXPECT_THROW(PhoneKit::Language(), android::JavaException);
  EXPECT_TRUE(log.containsError("java.lang.SecurityException: denied"));
  EXPECT_TRUE(log.containsError("java.lang.NoSuchMethodError"));
  extensionClass().remove("DeviceUDID");
  EXPECT_THROW(PhoneKit::DeviceUDID(), android::JavaException);
  // A failed request leaves the cache empty, so a later one can still succeed.
  EXPECT_TRUE(PhoneKit::udid.empty());
}

TEST_F(PhoneKitTest, ClipboardRoundTripOnAndroid) {
  Application::setPlatform(RuntimePlatform::Android);
  PhoneKit::CopyToClipboard("room 7781");
  EXPECT_EQ(extension().clipboard(), "room 7781");
  // An empty text is copied like any other and replaces what was there before.
  PhoneKit::CopyToClipboard("");
  EXPECT_EQ(extension().clipboard(), "");
}

TEST_F(PhoneKitTest, SystemShareCallsBackPerPlatform) {
  const std::string existing = file("shot.jpg");
  const std::string missing = storage / "missing.jpg";
  // expected holds the answers the callback receives, in order, so an empty list means that it was
  // not called. sheet says whether the extension is given something that can show the share.
  struct Case {
    RuntimePlatform platform;
    std::string path;
    bool sheet;
    std::vector<bool> expected;
  };
  // A missing file answers false on every platform listed. With an existing file the editor and
  // iOS give no answer, while Android answers with what the sheet returned, or false when there is
  // no sheet.
  const Case cases[] = {
      {RuntimePlatform::LinuxEditor, missing, false, {false}},
      {RuntimePlatform::IPhonePlayer, missing, false, {false}},
      {RuntimePlatform::Android, missing, true, {false}},
      {RuntimePlatform::LinuxEditor, existing, true, {}},
      {RuntimePlatform::IPhonePlayer, existing, true, {}},
      {RuntimePlatform::Android, existing, false, {false}},  // nothing here can show a share sheet
      {RuntimePlatform::Android, existing, true, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " on " + std::to_string(static_cast<int>(c.platform)));
    Application::setPlatform(c.platform);
    std::string shown;
    // Set again in each round because the sheet writes to the shown text of that round.
    extension().setShareSheet(c.sheet ? android::ExtensionActivity::ShareSheet(
                                            [&](const std::string& p, const std::string& t) {
                                              shown = t + ":" + p;
                                              return true;
                                            })
                                      : nullptr);
    std::vector<bool> results;
    PhoneKit::InvokeSystemShare(c.path, "Share", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, c.expected);
    // The text is filled in only when the sheet was really opened, so it must stay empty in the
    // cases that answer false or not at all.
    EXPECT_EQ(shown, c.expected == std::vector<bool>{true} ? "Share:" + existing : "");
    // Comes after the checks because on Android it may open the sheet a second time.
    PhoneKit::InvokeSystemShare(c.path, "Share", nullptr);  // no callback: no crash
  }
}

TEST_F(PhoneKitTest, TrackingStateRequests) {
  struct Case {
    RuntimePlatform platform;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {RuntimePlatform::LinuxEditor, {-1}},
      {RuntimePlatform::Android, {-1}},
      {RuntimePlatform::IPhonePlayer, {}},  // the iOS bridge never answers
  };
  for (const Case& c : cases) {
    Application::setPlatform(c.platform);
    std::vector<int32_t> statuses;
    // The answer arrives within the call or not at all, so the list is complete as soon as the
    // request returns. A request without a callback must be accepted too.
    PhoneKit::RequestIOSATTState([&](int32_t s) { statuses.push_back(s); });
    EXPECT_EQ(statuses, c.expected);  // before returning
    PhoneKit::RequestIOSATTState(nullptr);
  }
  EXPECT_EQ(ATTAuth::GetAppTrackingAuthorizationStatus(), -1);
}

TEST_F(PhoneKitTest, TrackingStatusReceiverParsesDecimalText) {
  ATTAuth receiver;
  // With no action set the status is dropped quietly. It is not kept for the listener that is
  // added below.
  receiver.GetAuthorizationStatus("3");  // nobody listens yet
  std::vector<int32_t> statuses;
  ATTAuth::getAuthorizationStatusAction = [&](int32_t s) { statuses.push_back(s); };
  // The first three texts are passed on. The other four are refused and logged: a letter, an empty
  // text, a trailing space and a number that does not fit into 32 bits.
  for (const char* text : {"3", "-1", "0", "x", "", "2 ", "99999999999"}) receiver.GetAuthorizationStatus(text);
  EXPECT_EQ(statuses, (std::vector<int32_t>{3, -1, 0}));
  EXPECT_EQ(log.count("[ATTAuth.GetAuthorizationStatus] not a decimal status"), 4u);
}

TEST_F(PhoneKitTest, BackKeyCallbackIsStoredAndReplaced) {
  int first = 0, second = 0;
  PhoneKit::RegistAndroidBackKey([&] { ++first; });
  PhoneKit::RegistAndroidBackKey([&] { ++second; });
  // Checked before the call because calling an empty std::function throws.
  ASSERT_TRUE(PhoneKit::androidBackKey);
  PhoneKit::androidBackKey();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Registering null removes the callback instead of storing one that cannot be called.
  PhoneKit::RegistAndroidBackKey(nullptr);
  EXPECT_FALSE(PhoneKit::androidBackKey);
}

TEST_F(PhoneKitTest, ForceQuitAndPermissions) {
  Application::setPlatform(RuntimePlatform::LinuxEditor);
  PhoneKit::RequestAndroidPermission("android.permission.CAMERA");
  PhoneKit::ForceQuit();
  // In the editor quitting goes through the application alone. On Android, further down, the
  // extension is called and the application is marked as quitting as well.
  EXPECT_TRUE(Application::isQuitting());
  EXPECT_EQ(extensionClass().calls("ForceQuit"), 0);

  // Clears the quitting mark from the first half, which would otherwise satisfy the last check
  // before Android had done anything.
  Application::reset();
  Application::setPlatform(RuntimePlatform::Android);
  // On Android a permission has to be requested first, while the other platforms report it as
  // granted from the start.
  EXPECT_FALSE(PhoneKit::IsAndroidPermissionGainted("android.permission.CAMERA"));
  PhoneKit::RequestAndroidPermission("android.permission.CAMERA");
  EXPECT_TRUE(PhoneKit::IsAndroidPermissionGainted("android.permission.CAMERA"));
  PhoneKit::ForceQuit();
  EXPECT_EQ(extensionClass().calls("ForceQuit"), 1);
  EXPECT_TRUE(Application::isQuitting());
}

// Runs Lua chunks against the same reset state. The base constructor has finished before the
// environment is made, so the scripts start with no callback and no cached identifier.
class PhoneKitLuaTest : public PhoneKitTest {
 protected:
  PhoneKitLuaTest() {
    // The classes are registered before the environment is created, so that the scripts can reach
    // them under CS.
    shell::registerKitClasses();
    env = luavm::Env::create();
  }
  void run(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    EXPECT_TRUE(result.ok()) << result.error();
  }

  std::unique_ptr<luavm::Env> env;
};

TEST_F(PhoneKitLuaTest, OperationsAreStaticMembersOfCSPhoneKit) {
  Application::setPlatform(RuntimePlatform::Android);
  extension().setNotchHeight(40);
  const std::string shot = file("shot.jpg");
  env->setGlobal("shot", shot).orLog();
  // Read from the extension directly, which leaves the cache empty, so the script's first request
  // is a real one.
  env->setGlobal("udid", *extension().DeviceUDID("larkspire")).orLog();
  // No share sheet is set, so the missing file and the existing one both answer false, and the
  // third share has no callback to add an entry. os.time counts whole seconds and may lag by
  // almost 1000 ms, well within the 5000 allowed. The back key counter is a global because C++
  // reads it afterwards.
  run(R"(
    local P = CS.PhoneKit
    assert(P.androidNativeClass == 'com.larkspire.ane.ExtensionActivity')
    assert(P.DeviceUDID() == udid and P.DeviceUDID('larkspire') == udid and P.DeviceUDID('x') ~= udid)
    assert(P.IDFA('x') == 'todo android')
    assert(P.HasNotch() == true and math.type(P.GetNotchHeight()) == 'integer' and P.GetNotchHeight() == 40)
    assert(P.RequestAppRate() == false and P.GetIOSATTState() == -1)
    assert(P.IsAndroidPermissionGainted('android.permission.CAMERA') == false)
    P.RequestAndroidPermission('android.permission.CAMERA')
    assert(P.IsAndroidPermissionGainted('android.permission.CAMERA'))
    assert(math.abs(P.GetAccurateTimeMS() - os.time() * 1000) < 5000)
    P.CopyToClipboard('from lua')

    local shared, status = {}, nil
    P.InvokeSystemShare(shot .. '.missing', 'title', function(ok) shared[#shared + 1] = ok end)
    P.InvokeSystemShare(shot, 'title', function(ok) shared[#shared + 1] = ok end)
    P.InvokeSystemShare(shot, 'title')
    assert(#shared == 2 and shared[1] == false and shared[2] == false)
    P.RequestIOSATTState(function(s) status = s end)
    assert(status == -1)

    backPressed = 0
    P.RegistAndroidBackKey(function() backPressed = backPressed + 1 end)
  )");
  EXPECT_EQ(extension().clipboard(), "from lua");
  // The script also asked for another channel, yet the cache still holds the identifier of the
  // default one.
  EXPECT_EQ(PhoneKit::udid, *extension().DeviceUDID("larkspire"));
  ASSERT_TRUE(PhoneKit::androidBackKey);
  // Called from C++ as the engine would on a key press, and each call must reach the Lua function,
  // hence 2.
  PhoneKit::androidBackKey();
  PhoneKit::androidBackKey();
  EXPECT_EQ(env->getGlobal<int>("backPressed"), 2);
  // Lua's nil arrives as an empty callback, which drops the Lua function while its environment is
  // still alive.
  run("CS.PhoneKit.RegistAndroidBackKey(nil)");
  EXPECT_FALSE(PhoneKit::androidBackKey);
}

TEST_F(PhoneKitLuaTest, NullIsNilAndAFailedCallIsALuaError) {
  Application::setPlatform(RuntimePlatform::Android);
  extensionClass().define("DeviceUDID", [](std::string) -> Text { return std::nullopt; });
  extensionClass().remove("Country");
  // A null text becomes nil, while a Java exception becomes an error that pcall can catch. The
  // search is plain because dots have a special meaning in Lua patterns. The last line shows that
  // a failed call leaves the other functions usable.
  run(R"(
    assert(CS.PhoneKit.DeviceUDID() == nil)
    local ok, err = pcall(CS.PhoneKit.Country)
    assert(not ok and tostring(err):find('java.lang.NoSuchMethodError', 1, true), tostring(err))
    assert(CS.PhoneKit.Language() ~= nil)
  )");
  EXPECT_TRUE(PhoneKit::udid.empty());
}

TEST_F(PhoneKitLuaTest, EditorValuesAndTheTrackingBridge) {
  Application::setPlatform(RuntimePlatform::LinuxEditor);
  // The tracking request answers -1 at once in the editor, but the completion handler of the
  // bridge itself is not called. The status sent at the end has no listener yet and must be
  // accepted without an error.
  run(R"(
    local P = CS.PhoneKit
    assert(P.DeviceUDID() == '' and P.Country() == 'CN' and P.Language() == 'editor')
    assert(P.GetCountryFromSIM() == '' and P.IMEI() == 'editor' and P.MacAddress() == 'editor')
    local status
    P.RequestIOSATTState(function(s) status = s end)
    assert(status == -1)

    assert(CS.ATTAuth.GetAppTrackingAuthorizationStatus() == -1)
    local answered = false
    CS.ATTAuth.RequestTrackingAuthorizationWithCompletionHandler(function() answered = true end)
    assert(not answered)
    CS.ATTAuth():GetAuthorizationStatus('2')
  )");
  int32_t received = 0;
  // With the action now set, the same Lua call delivers its text as the number 2.
  ATTAuth::getAuthorizationStatusAction = [&](int32_t s) { received = s; };
  run("CS.ATTAuth():GetAuthorizationStatus('2')");
  EXPECT_EQ(received, 2);
}

}  // namespace
