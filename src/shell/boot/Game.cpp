/*
 * Boots the shell, drives its Lua environment and tears it down again. Start runs boot as a
 * coroutine: prepare sets up the engine and the containers, then a frame later the loader is
 * initialized and initLua creates the environment and requires the entry script. Every failure
 * caught on the way ends in failBoot, which records bootError. After that Update ticks the
 * environment and OnNetworkMsg forwards network messages to Lua. The environment, the cached
 * message function and the error are static and outlive a Game object, so Cleanup and shutdown
 * have to clear them, in that order.
 */
#include "shell/boot/Game.h"

#include <string_view>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Waits.h"
#include "platform/tween/Tweens.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/GamePrefs.h"
#include "shell/boot/LuaClasses.h"
#include "shell/core/Defines.h"
#include "shell/core/MyAppInfo.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/EffectMgr.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/kit/GKit.h"
#include "shell/kit/CustomProfileLoader.h"
#include "shell/kit/PhoneKit.h"
#include "shell/lua/LuaFileLoader.h"
#include "shell/sdk/GameSDK.h"
#include "shell/ui/UGUISpriteAnimation.h"
#include "shell/ui/UILocalize.h"
#include "shell/net/Network.h"
#include "shell/update/HttpDownloadHelper.h"
#include "shell/update/XUpdater.h"

namespace shell {

// Null before initLua and after shutdown; Update and OnNetworkMsg test for that.
std::unique_ptr<luavm::Env> Game::currentLuaEnv;
// Cached from the Lua global at the first message. It refers into the environment, so it must be
// dropped before the environment is disposed of.
std::optional<Game::NetworkMsgFunction> Game::luaNetworkMsg;
// Empty means that no step of the current boot has failed.
std::optional<std::string> Game::bootError;

// prepareGlobals sets each name as a Lua global with the value true. A name that is not listed
// simply reads as nil in scripts.
const std::vector<const char*> Game::FeatureSwitches = {
    "_ANDROID",        "_PUBLISH",           "_CLOSE_UDID_LOGIN",           "_SUPPORT_CUSTOM_PROFILE",
    "_CHINA_VERSION",  "_USE_QUICK_SDK",     "_USE_CN_QUICK_IAP",           "_USE_IN_GAME_USER_AGREEMENT",
    "_OPEN_CN_TENCENT_GDT", "_USE_TRADPLUS_AD_PLAYER", "_USE_BYTEDANCE_APPLOG_SDK"};

// Replaces coroutine.resume with a version that logs a failed coroutine's traceback and still
// returns all results; table.pack's n preserves nils, so true, nil, 3 comes back as three values.
// x_coroutine.create starts the coroutine at once. Yield hands its argument to Yieldk with a
// function that resumes the caller, then suspends. Given a live coroutine, it instead waits again
// and again with Yieldk(nil, f) until that coroutine is dead.
const char* const Game::CoroutineChunk = R"lua(
x_coroutine = x_coroutine or {}
local Yieldk = CS.CoroutineHelper.Yieldk
local resume = coroutine.resume
coroutine.resume = function(co, ...)
  local results = table.pack(resume(co, ...))
  if not results[1] then
    local message = debug.traceback(co, results[2])
    if U and U.Debug and U.Debug.LogError then U.Debug.LogError(message) else CS.Debug.LogError(message) end
  end
  return table.unpack(results, 1, results.n)
end
function x_coroutine.create(f)
  local co = coroutine.create(f)
  coroutine.resume(co)
  return co
end
function x_coroutine.yield(x)
  local co, main = coroutine.running()
  if main then error("Can not yield in main thread") end
  local function f() coroutine.resume(co) end
  if type(x) == "thread" and coroutine.status(x) ~= "dead" then
    repeat
      Yieldk(nil, f)
      coroutine.yield()
    until coroutine.status(x) == "dead"
  else
    Yieldk(x, f)
    coroutine.yield()
  end
end
Yield = x_coroutine.yield
)lua";

namespace {

// The boot only logs the identifier: a failing device extension must not stop it.
std::string deviceUdid() {
  try {
    // A device without an identifier gives empty text, the same as a lookup that throws.
    return PhoneKit::DeviceUDID().value_or("");
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Game] DeviceUDID failed: {0}", e.what());
    return "";
  }
}

// A save killed halfway leaves its temporary file behind, and nothing else would ever remove it.
void removeStaleSaves() {
  for (std::string_view saved : {Defines::ChecklistFileName, Defines::PreferencesFileName}) {
    const std::string path = engine::files::join(Defines::PersistentDataPath(), saved);
    // The path passed in is that of the finished file; what comes back are the names of the
    // leftovers that were removed.
    for (const std::string& name : engine::files::removeUnfinishedWrites(path))
      engine::Debug::Log("[Game] removed the unfinished save {0}", name);
  }
}

}  // namespace

void Game::Start() { StartCoroutine(boot()); }

engine::Task Game::boot() {
  // The error is static. Left over from an earlier boot, it would make bootStep report failure
  // even after a step that went well.
  bootError.reset();
  if (!bootStep([this] { prepare(); })) co_return;
  co_await engine::NextFrame{};
  // The result is not needed, since nothing follows and failBoot has already recorded a failure.
  // Initialize must come first: scripts are found through the checklist, and without one the entry
  // script could not be loaded.
  bootStep([] {
    XLoader::Initialize(false);
    initLua();
  });
}

bool Game::bootStep(const std::function<void()>& step) {
  // Whatever throws here ends the boot for good: it must end as a failed boot, never as an idle shell.
  try {
    step();
  } catch (const std::exception& e) {
    failBoot(e.what());
  }
  // Tests bootError rather than the absence of an exception, because initLua reports its failures
  // by calling failBoot and returning normally.
  return !bootError;
}

void Game::prepare() {
  // Comes before the preferences and the checklist are read, the two files whose leftovers it
  // removes.
  removeStaleSaves();
  GamePrefs::Load();
  if (auto* camera = engine::Camera::main()) camera->setBackgroundColor(engine::Color{0, 0, 0, 1});
  engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Debug::Log("DeviceUDID:{0}", deviceUdid());
  if (MyAppInfo::crashReportAppId().empty())
    engine::Debug::LogWarning("[Game] the crash-report app id is empty (GS_CRASH_REPORT_APP_ID): crash reports carry none");
  // Set after the messages above, so that the device line and the crash-report warning are logged
  // before the filter is raised to errors.
  engine::Debug::setFilter(engine::LogType::Error);
  // With VSync off, the pace is left to the target below: 60 frames a second, about 16.7 ms each.
  engine::QualitySettings::setVSyncCount(0);
  engine::Application::setTargetFrameRate(60);

  // Each container is created in this object's scene, parented to it, and stored through its slot.
  // The managers receive the references below, so the loop has to run first.
  for (auto [name, slot] : {std::pair{"Effects", &effectsContainer}, std::pair{"Sounds", &soundsContainer}}) {
    auto* container = engine::GameObject::Create(name, gameObject()->scene());
    container->transform()->SetParent(transform(), false);
    *slot = engine::refOf(container);
  }
  EffectMgr::Instance().objectContainer = effectsContainer;
  AudioMgr::Instance().objectContainer = soundsContainer;
}

// The reason is moved into bootError last because the log and BootRecovery still read it. Once
// set, it also keeps shutdown from reporting a normal end of the process.
void Game::failBoot(std::string reason) {
  engine::Debug::LogError("[Game] boot failed: {0}", reason);
  BootRecovery::BootFailed(reason);
  bootError = std::move(reason);
}

void Game::initLua() {
  // Checked before anything is created, so an unreadable version leaves no environment behind.
  const std::optional<int32_t> versionCode = GKit::ParseIdentifier(MyAppInfo::appVersion());
  if (!versionCode) return failBoot("the application version '" + MyAppInfo::appVersion() + "' is not a version");
  // Has to precede prepareGlobals, whose coroutine chunk already uses CS.CoroutineHelper.
  registerLuaClasses();
  // Can be set before the environment exists, as OnNetworkMsg ignores messages until then.
  Network::eventSink = &Game::OnNetworkMsg;
  currentLuaEnv = luavm::Env::create();
  if (!currentLuaEnv) return failBoot("the Lua environment could not be created");
  ++luaEnvironmentsCreated;
  luavm::Env& env = *currentLuaEnv;
  // Runs before the entry script, so that scripts find the version code, the switches and Yield
  // from their first line.
  if (auto error = prepareGlobals(env, *versionCode)) return failBoot(*error);
  // Scripts come through the checklist only: never from the working folder, Lua's paths or native libraries.
  env.restrictModuleSearch();
  env.addLoader([](const std::string& name) { return LuaFileLoader::Load(name); });
  std::string entry = "require '" + std::string(Defines::LuaEntryFileName) + "'";
  if (auto done = env.doString(entry, "chunk"); !done) return failBoot(done.error());
}

// Returns the error text, or none on success.
std::optional<std::string> Game::prepareGlobals(luavm::Env& env, int32_t versionCode) {
  env.setGlobal("_APP_VERSION_CODE", versionCode);
  for (const char* name : FeatureSwitches) env.setGlobal(name, true);
  if (auto done = env.doString(CoroutineChunk, "chunk"); !done) return "the coroutine chunk failed: " + done.error();
  return std::nullopt;
}

void Game::Update() {
  if (currentLuaEnv) currentLuaEnv->tick();
  // Android delivers the back key as Escape. The handler is empty unless something has set it, and
  // both Cleanup and shutdown clear it.
  if (engine::Application::platform() == engine::RuntimePlatform::Android &&
      engine::Input::GetKeyDown(engine::KeyCode::Escape) && PhoneKit::androidBackKey)
    PhoneKit::androidBackKey();
}

void Game::OnApplicationQuit() { HttpDownloadHelper::StopDownload(); }

void Game::OnNetworkMsg(const std::string& msg, int32_t code, bool isReconnect) {
  if (!currentLuaEnv) return;
  // Until the scripts define OnNetworkMsg, messages are dropped and the lookup is repeated for the
  // next one. Once found, the function is kept, so assigning a new one to the Lua global has no
  // effect until the cache is cleared.
  if (!luaNetworkMsg) {
    luaNetworkMsg = currentLuaEnv->getGlobal<NetworkMsgFunction>("OnNetworkMsg");
    if (!luaNetworkMsg) return;
  }
  (*luaNetworkMsg)(msg, code, isReconnect);
}

namespace {

// A clear step that fails is logged and the teardown goes on: the next boot must find a clean state.
template <class Step>
void clearStep(const char* name, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Game.Cleanup] {0} failed: {1}", name, e.what());
  }
}

}  // namespace

// Leaves the Lua environment itself alive; shutdown disposes of it afterwards. Each step runs in
// its own clearStep, so one that throws does not keep the later ones from running.
void Game::Cleanup() {
  clearStep("luaNetworkMsg", [] { luaNetworkMsg.reset(); });
  clearStep("Network.CConnectionMgr_closeConnection", [] { Network::CConnectionMgr_closeConnection(); });
  clearStep("onAndroidBackKey", [] { PhoneKit::androidBackKey = nullptr; });
  clearStep("UGUISpriteAnimation.ClearSpriteGroups", [] { UGUISpriteAnimation::ClearSpriteGroups(); });
  clearStep("UILocalize.Clear", [] { UILocalize::Clear(); });
  clearStep("tweens", [] {
    tween::Tweens::KillAll(false);
    tween::Tweens::Reset();
  });
  clearStep("HttpDownloadHelper.StopDownload", [] { HttpDownloadHelper::StopDownload(); });
  clearStep("CoroutineHelper.Destroy", [] { CoroutineHelper::Destroy(); });
  clearStep("AudioMgr.Clear", [] { AudioMgr::Instance().Clear(); });
  clearStep("EffectMgr.ClearCache", [] { EffectMgr::Instance().ClearCache(); });
  clearStep("CustomProfileLoader.Clear", [] { CustomProfileLoader::Clear(); });
  clearStep("XUpdater.Clear", [] { XUpdater::Clear(); });
  clearStep("GameSDK.Clear", [] { GameSDK::Clear(); });
  clearStep("EntityAnimationKeySound", [] {
    EntityAnimationKeySound::audioSource.reset();
    EntityAnimationKeySound::sceneHided = false;
  });
}

}  // namespace shell

namespace shell {

void Game::shutdown() {
  // Reported only when the boot did not fail, so bootError must still be intact here; reset clears
  // it afterwards.
  if (!bootError) BootRecovery::ProcessEnding();
  luaNetworkMsg.reset();
  PhoneKit::androidBackKey = nullptr;
  if (currentLuaEnv) {
    // Callbacks are released before the environment they belong to is disposed of, and the pointer
    // is cleared last.
    currentLuaEnv->releaseCallbacks();
    currentLuaEnv->dispose();
    currentLuaEnv.reset();
  }
}

void Game::reset() {
  Cleanup();
  shutdown();
  bootError.reset();
  luaEnvironmentsCreated = 0;
}

namespace {
// The variable exists for its initializer, which registers reset with the process state during
// static initialization.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("boot.Game", engine::ProcessState::Stage::Shell, &Game::reset);
}  // namespace

}  // namespace shell
