/*
 * Publishes the SDK wrappers to Lua by building one class description after another, each a chain
 * that binds C++ members to the names scripts use. Small templates hold what wrappers of one kind
 * share: component registers the type and binds two common methods, and loginProvider, adsPlayer,
 * store and tracker each build on it and return the description, so that a describe function can
 * chain the extras of one wrapper. registerSdkClasses runs the five describe functions. Bound
 * names are what scripts look up, so their spelling, odd or not, has to stay as it is.
 */
#include "shell/sdk/lua_sdk.h"

#include <utility>
#include <vector>

#include "platform/assets/Sprite.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/luavm/Class.h"
#include "shell/sdk/AdsDebug.h"
#include "shell/sdk/AdsIronSource.h"
#include "shell/sdk/AdsTencentUnion.h"
#include "shell/sdk/AdsTradplus.h"
#include "shell/sdk/AppleSignAPI.h"
#include "shell/sdk/AppsFlyerAPI.h"
#include "shell/sdk/BytedanceAppLogSDK.h"
#include "shell/sdk/CNOfficialCustomPayAPI.h"
#include "shell/sdk/FaceBookAPI.h"
#include "shell/sdk/FireBaseAPI.h"
#include "shell/sdk/GameSDK.h"
#include "shell/sdk/GoogleSignAPI.h"
#include "shell/sdk/IAPDebug.h"
#include "shell/sdk/IAPEngineStore.h"
#include "shell/sdk/IAPGooglePlay.h"
#include "shell/sdk/IAPOneStore.h"
#include "shell/sdk/IAPXsolla.h"
#include "shell/sdk/QKGameIOSAPI.h"
#include "shell/sdk/QuickSDKAPI.h"
#include "shell/sdk/SDKCodes.h"
#include "shell/sdk/TencentGDTSDK.h"

namespace shell {
namespace {

// Code tables on CS.<Name>, as integers.
struct AdsTypeCodes {};
// These structs are empty tags: the class template needs a distinct C++ type for each Lua table,
// and the tag supplies it while the values come from the name tables in SDKCodes.h.
struct LoginTypeCodes {};
struct AdsPlayEventCodes {};
struct IAPPurchaseEventCodes {};

// Wrappers reach Lua as their own classes (the binding pushes the most-derived described class).
template <class I>
std::vector<engine::Component*> components(const std::vector<I*>& wrappers) {
  std::vector<engine::Component*> out;
  for (I* w : wrappers) out.push_back(dynamic_cast<engine::Component*>(w));
  return out;
}

// GameSDK hands out interface pointers, which have no class description here, so these adapters
// turn them into components before the binding sees them.
std::vector<engine::Component*> getAdsPlayers() { return components(GameSDK::GetAdsPlayers()); }
std::vector<engine::Component*> getLoginSdks() { return components(GameSDK::GetLoginSdks()); }
// A null store pointer stays null through the cast, so the result is null both when there is no
// store and when the store is not a Component.
engine::Component* getIAPInstance() { return dynamic_cast<engine::Component*>(GameSDK::GetIAPInstance()); }

// Known to the component registry too, so that content adds and finds it by name. Never cloned with an
// instantiated prefab: a wrapper's state is the SDK's, which a copy would not share.
template <class T>
void registerComponent(const char* name) {
  // The cloner has to be cleared before the entry is added, because add takes the entry by move
  // and this local copy no longer counts afterwards.
  engine::ComponentRegistry::Entry entry = engine::ComponentRegistry::entryFor<T>(name);
  entry.cloner = nullptr;
  engine::ComponentRegistry::add(std::move(entry));
}

// The base layer for wrappers. T must have IsInitialized and Clear, or the template does not
// compile. The same name goes to the component registry and to Lua, so content and scripts know
// the type by one name. The word template before base and method is required because the type of c
// depends on T.
template <class T>
luavm::Class<T> component(const char* name) {
  registerComponent<T>(name);
  luavm::Class<T> c(name);
  c.template base<engine::Component>().template base<engine::Object>();
  c.template method<&T::IsInitialized>("IsInitialized").template method<&T::Clear>("Clear");
  return c;
}

// Adds the seven calls shared by login providers, so a script can treat one provider like another:
// it can pass a handler table to LoginIn, then ask IsLoggedIn and GetUserId. They are bound as
// members of T itself, so a new provider that lacks one of them fails at compile time, not in a
// script.
template <class T>
luavm::Class<T> loginProvider(const char* name) {
  luavm::Class<T> c = component<T>(name);
  c.template method<&T::GetCurrentToken>("GetCurrentToken")
      .template method<&T::GetUserId>("GetUserId")
      .template method<&T::IsLoggedIn>("IsLoggedIn")
      .template method<&T::LoginOut>("LoginOut")
      .template method<&T::LoginIn>("LoginIn")
      .template method<&T::GetUserAvatar>("GetUserAvatar")
      .template method<&T::GetLoginType>("GetLoginType");
  return c;
}

// Adds the four calls shared by ad players. GetPlayerType answers with a code from the AdsType
// table, which lets a script tell the players in the GetAdsPlayers list apart.
template <class T>
luavm::Class<T> adsPlayer(const char* name) {
  luavm::Class<T> c = component<T>(name);
  c.template method<&T::InitData>("InitData")
      .template method<&T::IsReady>("IsReady")
      .template method<&T::Play>("Play")
      .template method<&T::GetPlayerType>("GetPlayerType");
  return c;
}

// Adds the four calls shared by stores, so the object from GetIAPInstance can be used in the same
// way whichever of the stores below it is.
template <class T>
luavm::Class<T> store(const char* name) {
  luavm::Class<T> c = component<T>(name);
  c.template method<&T::InitData>("InitData")
      .template method<&T::GetProductInfo>("GetProductInfo")
      .template method<&T::Buy>("Buy")
      .template method<&T::ConfirmPendingPurchase>("ConfirmPendingPurchase");
  return c;
}

// Trackers share just one call beyond the base layer, OnEvent; anything else is chained on by the
// caller.
template <class T>
luavm::Class<T> tracker(const char* name) {
  luavm::Class<T> c = component<T>(name);
  c.template method<&T::OnEvent>("OnEvent");
  return c;
}

// Each table becomes named integers, for example CS.LoginType.QuickSDK is 16 and
// CS.AdsType.TradPlus is 8. Scripts see what the name tables list, not the enum itself, so a new
// enum value must also be added to its table.
void describeCodes() {
  luavm::Class<AdsTypeCodes>("AdsType").constants(kAdsTypeNames);
  luavm::Class<LoginTypeCodes>("LoginType").constants(kLoginTypeNames);
  luavm::Class<AdsPlayEventCodes>("AdsPlayEventCode").constants(kAdsPlayEventCodeNames);
  luavm::Class<IAPPurchaseEventCodes>("IAPPurchaseEventCode").constants(kIAPPurchaseEventCodeNames);
}

// GameSDK is bound with function, not method, so scripts call it on the class without an instance,
// and it is not put in the component registry. Three entries go through the local adapters because
// their GameSDK versions return interfaces; the others are bound directly. The last two are static
// properties, read as fields and not called.
void describeFacade() {
  luavm::Class<GameSDK>("GameSDK")
      .function<&GameSDK::Init>("Init")
      .function<&GameSDK::IsAllSDKInitialized>("IsAllSDKInitialized")
      .function<&getAdsPlayers>("GetAdsPlayers")
      .function<&getLoginSdks>("GetLoginSdks")
      .function<&GameSDK::GetQuickSDK>("GetQuickSDK")
      .function<&GameSDK::GetQKGameIOSSDK>("GetQKGameIOSSDK")
      .function<&getIAPInstance>("GetIAPInstance")
      .function<&GameSDK::GetAppsFlyerAPI>("GetAppsFlyerAPI")
      .function<&GameSDK::GetFireBaseAPI>("GetFireBaseAPI")
      .function<&GameSDK::UseXSollaBilling>("UseXSollaBilling")
      .function<&GameSDK::Clear>("Clear")
      .function<&GameSDK::TrackEvent>("TrackEvent")
      .function<&GameSDK::TrackFirebaseEvent>("TrackFirebaseEvent")
      .function<&GameSDK::TrackAppsflyerEvent>("TrackAppsflyerEvent")
      .function<&GameSDK::GetBytedanceAppLogSDK>("GetBytedanceAppLogSDK")
      .function<&GameSDK::GetTencentGDTSDK>("GetTencentGDTSDK")
      .function<&GameSDK::StartTradPlusAdPlayer>("StartTradPlusAdPlayer")
      .function<&GameSDK::StartTencentUnion>("StartTencentUnion")
      .function<&GameSDK::OpenSingularTrackSDK>("OpenSingularTrackSDK")
      .function<&GameSDK::TrackSingularEvent>("TrackSingularEvent")
      .function<&GameSDK::TrackSingularPurchase>("TrackSingularPurchase")
      .function<&GameSDK::CNGetMASOAID>("CNGetMASOAID")
      .function<&GameSDK::GetCNOfficialCustomPayAPI>("GetCNOfficialCustomPayAPI")
      .staticProperty<&GameSDK::CNCertificate>("CNCertificate")
      .staticProperty<&GameSDK::CNSelectedServerID>("CNSelectedServerID");
}

// Describes the channel wrappers and the custom payment wrapper. Calls such as LoginIn, LoginOut
// and GetUserId are missing from the first two chains because loginProvider has already bound
// them. The result callbacks of QuickSDKAPI are left out too: their results reach scripts through
// the handler tables. onGetGoodsInfos is bound because it is a call from Lua, despite its
// callback-like name.
void describeChannel() {
  loginProvider<QuickSDKAPI>("QuickSDKAPI")
      .method<&QuickSDKAPI::DoSDKInit>("DoSDKInit")
      .method<&QuickSDKAPI::Init>("Init")
      .method<&QuickSDKAPI::ReInit>("ReInit")
      .method<&QuickSDKAPI::ShowPrivace>("ShowPrivace")
      .method<&QuickSDKAPI::CleanLoginedUser>("CleanLoginedUser")
      .method<&QuickSDKAPI::GetUserName>("GetUserName")
      .method<&QuickSDKAPI::DoPay>("DoPay")
      .method<&QuickSDKAPI::DoEnterYunKeFuCenter>("DoEnterYunKeFuCenter")
      .method<&QuickSDKAPI::DoCallSDKShare>("DoCallSDKShare")
      .method<&QuickSDKAPI::OnCreatRole>("OnCreatRole")
      .method<&QuickSDKAPI::OnEnterGame>("OnEnterGame")
      .method<&QuickSDKAPI::OnUpdateRoleInfo>("OnUpdateRoleInfo")
      .method<&QuickSDKAPI::IsFuctionSupport>("IsFuctionSupport")
      .method<&QuickSDKAPI::CallFunction>("CallFunction")
      .method<&QuickSDKAPI::CallFunctionWithResult>("CallFunctionWithResult")
      .method<&QuickSDKAPI::EnterUserCenter>("EnterUserCenter")
      .method<&QuickSDKAPI::EnterBBS>("EnterBBS")
      .method<&QuickSDKAPI::EnterCustomer>("EnterCustomer")
      .method<&QuickSDKAPI::GetConfigValue>("GetConfigValue")
      .method<&QuickSDKAPI::IsChannelHasExitDialog>("IsChannelHasExitDialog")
      .method<&QuickSDKAPI::DoExit>("DoExit")
      .method<&QuickSDKAPI::DoExitGame>("DoExitGame")
      .method<&QuickSDKAPI::ShowToolbar>("ShowToolbar")
      .method<&QuickSDKAPI::HideToolbar>("HideToolbar")
      .method<&QuickSDKAPI::onGetGoodsInfos>("onGetGoodsInfos")
      .method<&QuickSDKAPI::GetDeviceId>("GetDeviceId")
      .method<&QuickSDKAPI::GetChannelType>("GetChannelType");

  // Unlike the class above, this one also binds its on... result methods, so scripts can call them
  // directly.
  loginProvider<QKGameIOSAPI>("QKGameIOSAPI")
      .method<&QKGameIOSAPI::DoQKSDKInit>("DoQKSDKInit")
      .method<&QKGameIOSAPI::DoQKLogin>("DoQKLogin")
      .method<&QKGameIOSAPI::DoQKGuestLogin>("DoQKGuestLogin")
      .method<&QKGameIOSAPI::DoQKUserCenter>("DoQKUserCenter")
      .method<&QKGameIOSAPI::DoQKLogout>("DoQKLogout")
      .method<&QKGameIOSAPI::DoQKUserID>("DoQKUserID")
      .method<&QKGameIOSAPI::DoQKUserToken>("DoQKUserToken")
      .method<&QKGameIOSAPI::DoQKUserName>("DoQKUserName")
      .method<&QKGameIOSAPI::DoQKRestoreNonConsumptionProducts>("DoQKRestoreNonConsumptionProducts")
      .method<&QKGameIOSAPI::DoQKCloseAccountLogin>("DoQKCloseAccountLogin")
      .method<&QKGameIOSAPI::DoQKPay>("DoQKPay")
      .method<&QKGameIOSAPI::DoQKUpdateRole>("DoQKUpdateRole")
      .method<&QKGameIOSAPI::GetUserName>("GetUserName")
      .method<&QKGameIOSAPI::onInitSuccess>("onInitSuccess")
      .method<&QKGameIOSAPI::onInitFailed>("onInitFailed")
      .method<&QKGameIOSAPI::onLoginSuccess>("onLoginSuccess")
      .method<&QKGameIOSAPI::onLoginFailed>("onLoginFailed")
      .method<&QKGameIOSAPI::onLogoutSuccess>("onLogoutSuccess")
      .method<&QKGameIOSAPI::onPaySuccess>("onPaySuccess")
      .method<&QKGameIOSAPI::onPayFailed>("onPayFailed")
      .method<&QKGameIOSAPI::onPayCancel>("onPayCancel")
      .method<&QKGameIOSAPI::onRestoreSuccess>("onRestoreSuccess");

  // Built on component and not on store, so it has none of the common store calls such as Buy or
  // GetProductInfo; scripts must use the payment methods named here.
  component<CNOfficialCustomPayAPI>("CNOfficialCustomPayAPI")
      .method<&CNOfficialCustomPayAPI::AliPay>("AliPay")
      .method<&CNOfficialCustomPayAPI::OnAliPayPurchaseResult>("OnAliPayPurchaseResult")
      .method<&CNOfficialCustomPayAPI::OnWechatPurchaseResult>("OnWechatPurchaseResult")
      .method<&CNOfficialCustomPayAPI::WeixinReg>("WeixinReg")
      .method<&CNOfficialCustomPayAPI::WeixinRegAgain>("WeixinRegAgain")
      .method<&CNOfficialCustomPayAPI::WeixinPay>("WeixinPay");
}

// Players and stores that need nothing beyond their common calls are described by a bare adsPlayer
// or store call; the temporary description is simply discarded at the end of the statement.
void describeAdsAndStores() {
  adsPlayer<AdsTradplus>("AdsTradplus").method<&AdsTradplus::InitAndStart>("InitAndStart");
  adsPlayer<AdsDebug>("AdsDebug");
  // The two underscored methods are bound under their exact names, so the underscore is part of
  // what a script has to write.
  adsPlayer<AdsIronSource>("AdsIronSource")
      .method<&AdsIronSource::_OnAdReadyToPlay>("_OnAdReadyToPlay")
      .method<&AdsIronSource::_OnPlayEvent>("_OnPlayEvent");
  adsPlayer<AdsTencentUnion>("AdsTencentUnion").method<&AdsTencentUnion::InitAndStart>("InitAndStart");

  // The three setters are bound with function, so they belong to the class and a script can call
  // them without holding a store object.
  store<IAPXsolla>("IAPXsolla")
      .function<&IAPXsolla::SetCurrencySymbol>("SetCurrencySymbol")
      .function<&IAPXsolla::SetToken>("SetToken")
      .function<&IAPXsolla::SetContryCodeAndLanuguageCode>("SetContryCodeAndLanuguageCode");
  store<IAPDebug>("IAPDebug");
  store<IAPGooglePlay>("IAPGooglePlay");
  store<IAPOneStore>("IAPOneStore");
  store<IAPEngineStore>("IAPEngineStore");
}

// Describes the sign-in providers and the analytics wrappers. The two cache keys of AppleSignAPI
// are published as constants so that scripts can take them from the class and need not repeat the
// strings.
void describeSignInAndAnalytics() {
  loginProvider<AppleSignAPI>("AppleSignAPI")
      .constant("AppleSignCacheIDTokenKey", AppleSignAPI::AppleSignCacheIDTokenKey)
      .constant("AppleSignCacheUserIDKey", AppleSignAPI::AppleSignCacheUserIDKey);
  loginProvider<GoogleSignAPI>("GoogleSignAPI");
  loginProvider<FaceBookAPI>("FaceBookAPI");
  tracker<AppsFlyerAPI>("AppsFlyerAPI")
      .method<&AppsFlyerAPI::onConversionDataSuccess>("onConversionDataSuccess")
      .method<&AppsFlyerAPI::onConversionDataFail>("onConversionDataFail")
      .method<&AppsFlyerAPI::onAppOpenAttribution>("onAppOpenAttribution")
      .method<&AppsFlyerAPI::onAppOpenAttributionFailure>("onAppOpenAttributionFailure");
  tracker<FireBaseAPI>("FireBaseAPI");

  // Registered and described by hand because component would also bind IsInitialized and Clear,
  // which this class does not offer to Lua here. The instance property has a getter and a setter,
  // so scripts can replace the instance as well as read it.
  registerComponent<BytedanceAppLogSDK>("BytedanceAppLogSDK");
  luavm::Class<BytedanceAppLogSDK>("BytedanceAppLogSDK")
      .base<engine::Component>()
      .base<engine::Object>()
      .staticProperty<&BytedanceAppLogSDK::getInstance, &BytedanceAppLogSDK::setInstance>("instance")
      .method<&BytedanceAppLogSDK::Init>("Init")
      .method<&BytedanceAppLogSDK::OnEventRegister>("OnEventRegister")
      .method<&BytedanceAppLogSDK::OnEventPurchase>("OnEventPurchase")
      .method<&BytedanceAppLogSDK::OnEventCreateGameRole>("OnEventCreateGameRole")
      .method<&BytedanceAppLogSDK::OnEventUpdateLevel>("OnEventUpdateLevel")
      .method<&BytedanceAppLogSDK::OnEventQuest>("OnEventQuest")
      .method<&BytedanceAppLogSDK::OnCustomEvent>("OnCustomEvent");

  // Follows the same pattern as the class before it: a registry entry without a cloner, then a
  // description with a writable instance property and no common wrapper calls.
  registerComponent<TencentGDTSDK>("TencentGDTSDK");
  luavm::Class<TencentGDTSDK>("TencentGDTSDK")
      .base<engine::Component>()
      .base<engine::Object>()
      .staticProperty<&TencentGDTSDK::getInstance, &TencentGDTSDK::setInstance>("instance")
      .method<&TencentGDTSDK::Init>("Init")
      .method<&TencentGDTSDK::SetUserUniqueId>("SetUserUniqueId")
      .method<&TencentGDTSDK::OnRegister>("OnRegister")
      .method<&TencentGDTSDK::OnLogin>("OnLogin")
      .method<&TencentGDTSDK::OnBindAccount>("OnBindAccount")
      .method<&TencentGDTSDK::OnCreateRole>("OnCreateRole")
      .method<&TencentGDTSDK::OnQuestFinish>("OnQuestFinish")
      .method<&TencentGDTSDK::OnUpdateLevel>("OnUpdateLevel")
      .method<&TencentGDTSDK::OnRateApp>("OnRateApp")
      .method<&TencentGDTSDK::OnPurchase>("OnPurchase")
      .method<&TencentGDTSDK::LogAction>("LogAction");
}

}  // namespace

// A new wrapper needs its description in one of these five functions, or in a new one called from
// here; otherwise Lua has no class for it.
void registerSdkClasses() {
  describeCodes();
  describeFacade();
  describeChannel();
  describeAdsAndStores();
  describeSignInAndAnalytics();
}

}  // namespace shell
