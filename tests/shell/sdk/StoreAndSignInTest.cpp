/*
 * Covers the simulated store, the sign-in providers, ad players with fixed answers and the two
 * analytics bridges to Java. Most components are put on objects of the test's own and given to Lua
 * as globals, while the bridges come from GameSDK's getters. The Java side is a simulated host,
 * whose call counts together with the recorded events show what was passed on. Both bridges drop
 * events sent before their Init, so the order of the calls matters there.
 */
#include <gtest/gtest.h>

#include "SdkTest.h"
#include "platform/android/AnalyticsBridges.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaHost.h"
#include "platform/engine/GameObject.h"
#include "shell/core/GamePrefs.h"
#include "platform/engine/Application.h"
#include "shell/sdk/AdsIronSource.h"
#include "shell/sdk/AdsTencentUnion.h"
#include "shell/sdk/AppleSignAPI.h"
#include "shell/sdk/FaceBookAPI.h"
#include "shell/sdk/GoogleSignAPI.h"
#include "shell/sdk/IAPGooglePlay.h"
#include "shell/sdk/GameSDK.h"
#include "shell/sdk/IAPDebug.h"
#include "shell/sdk/TencentGDTSDK.h"

namespace {

class StoreAndSignInTest : public sdktest::SdkTest {
 protected:
  // A component of type T on a new object, as the Lua global `name`.
  template <class T>
  T* make(const char* name) {
    T* c = engine::GameObject::Create(name)->AddComponent<T>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void function.
    EXPECT_TRUE(env->setGlobal(name, static_cast<engine::Component*>(c)));
    return c;
  }
  int javaCalls(const char* className, const char* method) {
    // The result of findClass is used unchecked, so className must be a class the simulated host
    // knows.
    return android::JavaHost::runtime().findClass(className)->calls(method);
  }
};

TEST_F(StoreAndSignInTest, SimulatedStoreFillsPricesAndDeliversEveryPurchaseAtOnce) {
  auto* store = make<shell::IAPDebug>("store");
  // The third product has no SKU, so it is logged and left out, which gives two entries and not
  // three.
  run("store:InitData(handler('iap', {'OnInitSuccess', 'OnProcessPurchase'}), "
      "{[1] = {SKU = 'gems_60'}, [2] = {SKU = 'gems_300'}, [3] = {name = 'no sku'}})");
  EXPECT_EQ(calls(), "iap.OnInitSuccess()");
  EXPECT_EQ(store->skus().size(), 2u);
  EXPECT_TRUE(log.containsError("[IAPDebug.InitData] product 3 has no text \"SKU\""));

  // GetProductInfo writes into the table it is given: debug_price 6 becomes the localPrice ¥6, and
  // isValid is set.
  EXPECT_EQ(text("local info = {debug_price = 6} store:GetProductInfo('gems_60', info) "
                 "return info.localPrice .. ' ' .. tostring(info.isValid)"),
            "¥6 true");
  clearCalls();
  // The purchase is delivered inside Buy. The list is copied to seen before the confirmation runs,
  // so the result holds what Buy alone caused.
  EXPECT_EQ(text("store:Buy('gems_60', 1) local seen = table.concat(calls, ' ') store:ConfirmPendingPurchase('gems_60') "
                 "return seen"),
            "iap.OnProcessPurchase(gems_60,{},transactionID)");

  // The empty table replaces the earlier handlers, so Buy finds no function to call and logs that.
  // nil is accepted as the product list.
  run("store:InitData({}, nil) store:Buy('gems_60', 1)");
  EXPECT_TRUE(log.containsError("[IAPDebug.Buy] the handler table has no OnProcessPurchase"));
  run("store:Clear() store:Buy('gems_60', 1)");
}

// Content reaches the simulated store and ads the way it adds any component: by the class's name.
TEST_F(StoreAndSignInTest, EverySdkComponentCanBeAddedAndFoundByName) {
  auto* go = engine::GameObject::Create("Debug");
  for (const char* name : {"QuickSDKAPI", "QKGameIOSAPI", "CNOfficialCustomPayAPI", "AdsTradplus", "AdsDebug",
                           "AdsIronSource", "AdsTencentUnion", "IAPXsolla", "IAPDebug", "IAPGooglePlay", "IAPOneStore",
                           "IAPEngineStore", "AppleSignAPI", "GoogleSignAPI", "FaceBookAPI", "AppsFlyerAPI",
                           "FireBaseAPI", "BytedanceAppLogSDK", "TencentGDTSDK"}) {
    // Looks the component up by the same text and expects the very one just added, so a name
    // registered for another class would show.
    engine::Component* added = go->AddComponent(name);
    ASSERT_NE(added, nullptr) << name;
    EXPECT_EQ(go->GetComponent(name), added) << name;
  }
  ASSERT_TRUE(env->setGlobal("go", go));
  run("store = go:GetComponent('IAPDebug') store:InitData(handler('iap', {'OnInitSuccess'}), {}) "
      "ads = go:GetComponent('AdsDebug') ads:InitData(handler('ads', {'OnReadyToPlay'}))");
  EXPECT_EQ(calls(), "iap.OnInitSuccess()");
  // 61 frames lie just past the debug player's one-second timer. Other players sit on the same
  // object, but no handler table was given to them.
  step(61);
  EXPECT_EQ(calls(), "iap.OnInitSuccess() ads.OnReadyToPlay()");
}

TEST_F(StoreAndSignInTest, AppleSignInFailsAtOnceOnlyOnceAndSignOutLeavesEmptyPreferences) {
  // The data path is pointed at the test world before the preferences are loaded.
  engine::Application::setPersistentDataPath(world.persistentPath());
  shell::GamePrefs::Load();
  auto* apple = make<shell::AppleSignAPI>("apple");
  // The failure arrives inside LoginIn, so the same chunk can already read it.
  EXPECT_EQ(text("apple:LoginIn(handler('apple', {'OnLoginSuccess', 'OnLoginFailed'})) return table.concat(calls, ' ')"),
            "apple.OnLoginFailed(UNSUPPORT PLATFORM)");
  clearCalls();
  // A second result reaches nobody, because the first one used up the handler table.
  apple->_OnLoginResult(true, "");
  EXPECT_EQ(calls(), "");

  run("apple:LoginOut()");
  // The fallback "absent" tells a missing key from an empty one: after LoginOut both keys exist
  // and hold an empty text.
  EXPECT_EQ(shell::GamePrefs::GetString("AppleLoginCache_IDToken", "absent"), "");
  EXPECT_EQ(shell::GamePrefs::GetString("AppleLoginCache_UserID", "absent"), "");
  EXPECT_EQ(text("return apple:GetLoginType() .. tostring(apple:IsLoggedIn()) .. '[' .. apple:GetUserId() .. ']'"),
            "4false[]");
}

TEST_F(StoreAndSignInTest, OtherProvidersAndPlayersAnswerTheirFixedCodes) {
  make<shell::GoogleSignAPI>("google");
  make<shell::FaceBookAPI>("facebook");
  make<shell::AdsIronSource>("iron");
  make<shell::AdsTencentUnion>("union");
  make<shell::IAPGooglePlay>("play");
  // Read from the left: google 2, facebook 1, false, iron 2, union 3, false, false.
  EXPECT_EQ(text("google:LoginIn({}) facebook:LoginIn({}) return google:GetLoginType() .. facebook:GetLoginType() .. "
                 "tostring(facebook:IsInitialized()) .. iron:GetPlayerType() .. union:GetPlayerType() .. "
                 "tostring(iron:Play()) .. tostring(union:IsReady())"),
            "21false23falsefalse");
  EXPECT_TRUE(log.contains("[facebook]LoginIn begin"));
  // The code 4 must pass through unchanged. play has had no InitData, and its Buy still has to run
  // without a Lua error.
  run("iron:InitData(handler('iron', {'OnPlayEvent'})) iron:_OnPlayEvent(4) play:Buy('sku.1', 3)");
  EXPECT_EQ(calls(), "iron.OnPlayEvent(4)");
  EXPECT_TRUE(log.contains("[IAPGooglePlay] buy sku.1"));
  // The four constants are 8, 1, 2 and 16, which join to 81216.
  EXPECT_EQ(text("return CS.AdsType.TradPlus .. CS.AdsType.Debug .. CS.AdsPlayEventCode.Closed .. CS.LoginType.QuickSDK"),
            "81216");
}

TEST_F(StoreAndSignInTest, AnalyticsBridgesInitOnceAndForwardEventsInOrderToTheJavaLayer) {
  // The simulated Java host is shared by the process; the reset makes the call counts below start
  // from zero.
  android::JavaHost::reset();
  const char* appLog = android::AnalyticsBridges::kAppLogClass;
  // The getter makes the bridge but does not initialise it, so this event must neither reach Java
  // nor be logged.
  run("applog = CS.GameSDK.GetBytedanceAppLogSDK() applog:OnEventRegister('early')");
  EXPECT_EQ(javaCalls(appLog, "OnEventRegister"), 0);
  EXPECT_FALSE(log.contains("[BytedanceAppLogSDK] OnEventRegister"));

  run("applog:Init('app-1', 'official', true)");
  // Emptied after the first Init, so that an Init line found below could come from the second one
  // alone.
  log.clear();
  run("applog:Init('app-2', 'other', false)");
  EXPECT_EQ(javaCalls(appLog, "Init"), 1);
  EXPECT_FALSE(log.contains("[BytedanceAppLogSDK] Init"));
  run("applog:OnEventPurchase('gem', 'Gems', 'g1', 2, 'alipay', 'CNY', true, 600) applog:OnEventUpdateLevel(7)");
  EXPECT_TRUE(log.contains("[BytedanceAppLogSDK] OnEventPurchase"));

  const auto inits = sdks::EventLog::instance().find("BytedanceAppLog", "Init");
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].text("activity"), "com.larkspire.ane.ExtensionActivity");
  EXPECT_EQ(inits[0].text("appID"), "app-1");
  const auto purchases = sdks::EventLog::instance().find("BytedanceAppLog", "OnEventPurchase");
  ASSERT_EQ(purchases.size(), 1u);
  std::string order;
  // The event keeps its arguments in the order they were recorded, so joining the names checks the
  // order as well as the set.
  for (const auto& [name, value] : purchases[0].args) order += name + " ";
  EXPECT_EQ(order, "type name id cnt payWay unit isSuccess price ");
  EXPECT_EQ(std::get<int64_t>(*purchases[0].arg("price")), 600);
}

TEST_F(StoreAndSignInTest, AttributionBridgeDropsEarlyEventsAndSurfacesJavaErrors) {
  android::JavaHost::reset();
  const char* gdt = android::AnalyticsBridges::kGdtClass;
  run("gdt = CS.GameSDK.GetTencentGDTSDK() gdt:OnPurchase('t', 'n', 'i', 1, 'c', 'CNY', 6, true)");
  EXPECT_EQ(javaCalls(gdt, "OnPurchase"), 0);
  EXPECT_FALSE(log.contains("[TencentGDT]"));

  run("gdt:Init('set-1', 'the-secret-key', 'official', '7') gdt:OnRateApp(4.5) gdt:OnQuestFinish('q', 'main', 'Q1', 3, 'd', true)");
  EXPECT_TRUE(log.contains("[TencentGDT] Init"));
  EXPECT_EQ(javaCalls(gdt, "OnQuestFinish"), 1);
  const auto rated = sdks::EventLog::instance().find("TencentGDT", "OnRateApp");
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<double>(*rated[0].arg("value")), 4.5);
  // The second argument of Init goes to the bridge but may not appear in any recorded event.
  for (const auto& e : events()) EXPECT_EQ(sdks::EventLog::toJsonLine(e).find("the-secret-key"), std::string::npos);

  // Puts a throwing OnLogin into the simulated class. Its parameters, a text and a bool, fit the
  // 'phone' and true passed from Lua.
  android::JavaHost::runtime().defineClass(gdt).define("OnLogin", [](std::string, bool) {
    throw android::JavaException("java.lang.IllegalStateException: not ready");
  });
  // The Java exception becomes a Lua error that pcall can catch, with its message kept.
  EXPECT_NE(text("local ok, err = pcall(gdt.OnLogin, gdt, 'phone', true) return tostring(err)").find("not ready"),
            std::string::npos);
  // One failed call must not disable the bridge: the next event still gets through to Java.
  run("gdt:OnUpdateLevel(9)");
  EXPECT_EQ(javaCalls(gdt, "OnUpdateLevel"), 1);
}

}  // namespace
