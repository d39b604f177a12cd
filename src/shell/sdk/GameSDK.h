#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/luavm/Table.h"
#include "shell/sdk/AdsInterface.h"
#include "shell/sdk/IAPInterface.h"
#include "shell/sdk/ISDKBase.h"
#include "shell/sdk/IThirdPartLogin.h"
#include "shell/sdk/ITrackableSDK.h"

namespace shell {

class AdsTencentUnion;
class AdsTradplus;
class AppsFlyerAPI;
class BytedanceAppLogSDK;
class CNOfficialCustomPayAPI;
class FaceBookAPI;
class FireBaseAPI;
class QKGameIOSAPI;
class QuickSDKAPI;
class TencentGDTSDK;

// The facade over the SDK wrappers: Init makes the channel and rewarded-video wrappers on scene objects
// that survive scene loads (reusing them after a restart), the lists let every wrapper be asked and
// cleared together, and the getters hand the wrappers to Lua. The lists only refer to the wrappers.
class GameSDK {
 public:
  // A wrapper as the lists hold it: the component, and the interface it serves the list as.
  template <class I>
  struct Entry {
    engine::Ref<engine::Component> component;
    I* get() const {
      engine::Component* c = component.get();
      return c ? dynamic_cast<I*>(c) : nullptr;
    }
  };

  static void Init(engine::GameObject* go);
  static bool IsAllSDKInitialized();
  static std::vector<AdsInterface*> GetAdsPlayers();
  static std::vector<IThirdPartLogin*> GetLoginSdks();
  static QuickSDKAPI* GetQuickSDK();
  static QKGameIOSAPI* GetQKGameIOSSDK() { return nullptr; }
  static IAPInterface* GetIAPInstance();
  static AppsFlyerAPI* GetAppsFlyerAPI() { return nullptr; }
  static FireBaseAPI* GetFireBaseAPI() { return nullptr; }
  static void UseXSollaBilling();
  static void Clear();
  // Clear, then forget Init altogether, as a new process has it.
  static void reset();
  static void TrackEvent(const std::string& key, const std::string& value, luavm::Table values);
  static void TrackFirebaseEvent(const std::string& key, const std::string& value, luavm::Table values);
  static void TrackAppsflyerEvent(const std::string& key, const std::string& value, luavm::Table values);
  static BytedanceAppLogSDK* GetBytedanceAppLogSDK();
  static TencentGDTSDK* GetTencentGDTSDK();
  static void StartTradPlusAdPlayer(const std::string& appid, const std::string& posID);
  static void StartTencentUnion(const std::string&, const std::string&) {}
  static void OpenSingularTrackSDK(const std::string&, const std::string&, const std::string&) {}
  static void TrackSingularEvent(const std::string&, const std::string&, luavm::Table) {}
  static void TrackSingularPurchase(const std::string&, const std::string&, double, const std::string&,
                                    const std::string&, const std::string&) {}
  static void CNGetMASOAID() {}
  static CNOfficialCustomPayAPI* GetCNOfficialCustomPayAPI() { return nullptr; }

  static std::optional<std::string> CNCertificate;
  static int32_t CNSelectedServerID;

  // Whether Init has made the lists (the operations that walk them need it).
  static bool initialised() { return _allSDKs.has_value(); }
  static size_t sdkCount() { return _allSDKs ? _allSDKs->size() : 0; }
  // Every wrapper once, in the order they were added.
  static std::vector<ISDKBase*> allSDKs();

 private:
  static void _InitBugly(bool isDebug);
  template <class T>
  static T* findOrCreate(const char* objectName, const char* className);
  static bool ready(const char* operation);
  static void addUnique(engine::Component* component);

  static engine::Ref<engine::GameObject> _game;
  static engine::Ref<QuickSDKAPI> _quickSDK;
  static engine::Ref<AdsTradplus> _adsTradplus;
  static engine::Ref<engine::Component> _iapInstance;
  static std::optional<std::vector<Entry<IThirdPartLogin>>> _loginSDKList;
  static std::optional<std::vector<Entry<AdsInterface>>> _adsPlayerList;
  static std::optional<std::vector<Entry<ITrackableSDK>>> _trackableSDKList;
  static std::optional<std::vector<Entry<ISDKBase>>> _allSDKs;
};

}  // namespace shell
