/*
 * Builds the SDK wrappers and hands them to callers by role. Init starts the crash reporter, finds
 * or makes the login and ad wrappers, files each in its role list and gathers them all in
 * _allSDKs, over which IsAllSDKInitialized and Clear run. Purchasing joins later through
 * UseXSollaBilling, and the two analytics bridges are made when first asked for, outside these
 * lists. Everything is static; an unset _allSDKs means Init has not run.
 */
#include "shell/sdk/GameSDK.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"
#include "platform/sdks/CrashReporter.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/PhoneKit.h"
#include "shell/sdk/AdsTradplus.h"
#include "shell/sdk/BytedanceAppLogSDK.h"
#include "shell/sdk/GoogleSignAPI.h"
#include "shell/sdk/IAPXsolla.h"
#include "shell/sdk/QuickSDKAPI.h"
#include "shell/sdk/TencentGDTSDK.h"

namespace shell {

std::optional<std::string> GameSDK::CNCertificate;
int32_t GameSDK::CNSelectedServerID = 0;
engine::Ref<engine::GameObject> GameSDK::_game;
engine::Ref<QuickSDKAPI> GameSDK::_quickSDK;
engine::Ref<AdsTradplus> GameSDK::_adsTradplus;
engine::Ref<engine::Component> GameSDK::_iapInstance;
std::optional<std::vector<GameSDK::Entry<IThirdPartLogin>>> GameSDK::_loginSDKList;
std::optional<std::vector<GameSDK::Entry<AdsInterface>>> GameSDK::_adsPlayerList;
std::optional<std::vector<GameSDK::Entry<ITrackableSDK>>> GameSDK::_trackableSDKList;
std::optional<std::vector<GameSDK::Entry<ISDKBase>>> GameSDK::_allSDKs;

namespace {

// Skips entries that no longer give a wrapper, so callers need no null check. The result is a
// separate vector: an SDK call that changes the list does not disturb a loop over it.
template <class I>
std::vector<I*> present(const std::vector<GameSDK::Entry<I>>& list) {
  std::vector<I*> out;
  for (const auto& e : list)
    if (I* p = e.get()) out.push_back(p);
  return out;
}

}  // namespace

// The wrapper on the scene object of that name: the object and its component are made (and kept across
// scene loads) the first time, and found again after a restart.
template <class T>
T* GameSDK::findOrCreate(const char* objectName, const char* className) {
  engine::GameObject* object = engine::GameObject::Find(objectName);
  if (!object) {
    object = engine::GameObject::Create(objectName);
    engine::GameObject::DontDestroyOnLoad(object);
    return object->AddComponent<T>();
  }
  // An object that already exists is not given the component: the result is then null, and Init
  // leaves that wrapper out of its lists.
  T* component = object->GetComponent<T>();
  if (!component)
    engine::Debug::LogError("[GameSDK.Init] the scene object {0} has no {1} component; that SDK is left out", objectName,
                            className);
  return component;
}

void GameSDK::addUnique(engine::Component* component) {
  if (!component) return;
  // Compared by component, so a wrapper reached by two routes is listed once and Clear calls it
  // once.
  const auto same = [component](const Entry<ISDKBase>& e) { return e.component.get() == component; };
  if (std::none_of(_allSDKs->begin(), _allSDKs->end(), same)) _allSDKs->push_back({engine::refOf(component)});
}

void GameSDK::Init(engine::GameObject* go) {
  // Purchase wrappers go onto this object: without it the SDKs would start half made.
  if (!go) {
    engine::Debug::LogError("[GameSDK.Init] no scene object was given; the SDKs are not started");
    return;
  }
  engine::Debug::Log("SDK Begin Init");
  // Fresh empty lists, so a repeated Init does not pile up entries. All four are set together here
  // and unset together in reset, which lets ready() test just one of them.
  _allSDKs.emplace();
  _loginSDKList.emplace();
  _trackableSDKList.emplace();
  _adsPlayerList.emplace();
  _game = engine::refOf(go);
  _InitBugly(false);

  QuickSDKAPI* quick = findOrCreate<QuickSDKAPI>(QuickSDKAPI::kObjectName, "QuickSDKAPI");
  _quickSDK = engine::refOf(quick);
  if (quick) _loginSDKList->push_back({engine::refOf<engine::Component>(quick)});
  AdsTradplus* ads = findOrCreate<AdsTradplus>(AdsTradplus::kObjectName, "AdsTradplus");
  _adsTradplus = engine::refOf(ads);
  if (ads) _adsPlayerList->push_back({engine::refOf<engine::Component>(ads)});

  // This order is also the order in which Clear visits the wrappers. A purchase wrapper chosen
  // before a repeated Init is still referenced and is listed again at the end.
  for (const auto& e : *_loginSDKList) addUnique(e.component.get());
  for (const auto& e : *_adsPlayerList) addUnique(e.component.get());
  for (const auto& e : *_trackableSDKList) addUnique(e.component.get());
  addUnique(_iapInstance.get());
}

void GameSDK::_InitBugly(bool isDebug) {
  sdks::CrashReporter& bugly = sdks::CrashReporter::instance();
  bugly.setDebugMode(isDebug);
  bugly.init(MyAppInfo::crashReportAppId());
  bugly.enableUncaughtExceptionHandler();
  const std::string udid = PhoneKit::DeviceUDID().value_or("");
  bugly.setUserId(udid);
  engine::Debug::Log("InitBugly debug({0}) udid({1})", isDebug ? "True" : "False", udid);
}

bool GameSDK::ready(const char* operation) {
  if (_allSDKs) return true;
  engine::Debug::LogError("[GameSDK.{0}] called before GameSDK.Init", operation);
  return false;
}

bool GameSDK::IsAllSDKInitialized() {
  if (!ready("IsAllSDKInitialized")) return false;
  for (ISDKBase* sdk : present(*_allSDKs))
    if (!sdk->IsInitialized()) return false;
  return true;
}

std::vector<AdsInterface*> GameSDK::GetAdsPlayers() {
  return ready("GetAdsPlayers") ? present(*_adsPlayerList) : std::vector<AdsInterface*>{};
}

std::vector<IThirdPartLogin*> GameSDK::GetLoginSdks() {
  return ready("GetLoginSdks") ? present(*_loginSDKList) : std::vector<IThirdPartLogin*>{};
}

// Unlike the getters above, gives an empty list before Init without logging an error.
std::vector<ISDKBase*> GameSDK::allSDKs() { return _allSDKs ? present(*_allSDKs) : std::vector<ISDKBase*>{}; }

QuickSDKAPI* GameSDK::GetQuickSDK() { return _quickSDK.get(); }

IAPInterface* GameSDK::GetIAPInstance() {
  engine::Component* c = _iapInstance.get();
  // The reference is held as a plain component, so the purchase interface needs a run-time cast,
  // which gives null if the component does not implement it.
  return c ? dynamic_cast<IAPInterface*>(c) : nullptr;
}

void GameSDK::UseXSollaBilling() {
  if (!ready("UseXSollaBilling")) return;
  // The current wrapper is cleared and let go before the object is checked, so if that object is
  // gone no purchase wrapper remains set.
  if (IAPInterface* current = GetIAPInstance()) {
    current->Clear();
    _iapInstance.reset();
  }
  engine::GameObject* game = _game.get();
  if (!game) {
    engine::Debug::LogError("[GameSDK.UseXSollaBilling] the object given to GameSDK.Init is gone");
    return;
  }
  IAPXsolla* xsolla = game->GetComponent<IAPXsolla>();
  // Reuses a component left by an earlier call; a second call therefore adds neither another
  // component nor, through addUnique, another entry.
  if (!xsolla) xsolla = game->AddComponent<IAPXsolla>();
  _iapInstance = engine::refOf<engine::Component>(xsolla);
  addUnique(xsolla);
}

void GameSDK::Clear() {
  if (!_allSDKs) return;  // a restart before Lua ever called Init: nothing to clear
  for (ISDKBase* sdk : present(*_allSDKs)) sdk->Clear();
  // Emptied but not unset: ready() still passes and the role lists keep their wrappers. The next
  // Init fills it again.
  _allSDKs->clear();
}

void GameSDK::reset() {
  // Must come first: it reaches the wrappers through _allSDKs, which is unset below.
  Clear();
  GoogleSignAPI::reset();  // header-only: it joins through the facade that holds the sign-in SDKs
  CNCertificate.reset();
  CNSelectedServerID = 0;
  _game = {};
  _quickSDK = {};
  _adsTradplus = {};
  _iapInstance = {};
  _loginSDKList.reset();
  _adsPlayerList.reset();
  _trackableSDKList.reset();
  _allSDKs.reset();
}

namespace {
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdk.GameSDK", engine::ProcessState::Stage::Shell, &GameSDK::reset);
}  // namespace

void GameSDK::TrackEvent(const std::string& key, const std::string& value, luavm::Table values) {
  if (!ready("TrackEvent")) return;
  for (ITrackableSDK* sdk : present(*_trackableSDKList)) sdk->OnEvent(key, value, values);
}

// No analytics receiver of these two services is ever set in this build, so there is nobody to tell.
void GameSDK::TrackFirebaseEvent(const std::string&, const std::string&, luavm::Table) {}
void GameSDK::TrackAppsflyerEvent(const std::string&, const std::string&, luavm::Table) {}

template <class T>
static T* lazyBridge(engine::Ref<T>& instance, const char* objectName) {
  // The reference decides, not the object's name as in findOrCreate, so a bridge that Lua put in
  // its place is returned as it is. A new one is made only when the reference gives null.
  if (T* existing = instance.get()) return existing;
  engine::GameObject* object = engine::GameObject::Create(objectName);
  T* bridge = object->AddComponent<T>();  // wakes now and keeps its object across scene loads
  instance = engine::refOf(bridge);
  return bridge;
}

BytedanceAppLogSDK* GameSDK::GetBytedanceAppLogSDK() {
  return lazyBridge(BytedanceAppLogSDK::instance, BytedanceAppLogSDK::kObjectName);
}

TencentGDTSDK* GameSDK::GetTencentGDTSDK() { return lazyBridge(TencentGDTSDK::instance, TencentGDTSDK::kObjectName); }

void GameSDK::StartTradPlusAdPlayer(const std::string& appid, const std::string& posID) {
  // Does nothing, and logs nothing, before Init or when Init left the ad wrapper out.
  if (AdsTradplus* ads = _adsTradplus.get()) ads->InitAndStart(appid, posID);
}

}  // namespace shell
