/*
 * Carries one run from its options to an exit status. Options that can fail are applied first and
 * end the run with 1 before any scene is loaded. After them come a hidden watcher object and the
 * "Loader" scene, and the player then drives frames until it returns. The watcher and the exit
 * status both read Game::bootError, which is how a failed boot reaches the caller. Teardown keeps
 * a fixed order: the game, the scene objects, the mixer, then the output files.
 */
#include "shell/boot/ShellRun.h"

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputScript.h"
#include "platform/engine/Player.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/DrawThreads.h"
#include "platform/render/Renderer.h"
#include "platform/sdks/EventLog.h"
#include "platform/sdks/Scenario.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/audio/WavWriter.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/FrameCapture.h"
#include "shell/assets/BootRecovery.h"
#include "shell/ui/SRDebugPanel.h"
#include "shell/boot/BuiltInScenes.h"
#include "shell/boot/Game.h"
#include "shell/core/Defines.h"
#include "shell/core/MyAppInfo.h"
#include "shell/net/NetworkLibrary.h"
#include "shell/update/ContentTrust.h"

namespace shell {
namespace {

// Ends the run once the boot has failed, unless something may restart it: running on would only idle.
class BootWatcher : public engine::Component {
 public:
  // Borrowed from the caller of runShell and read without a null check, so it must be set before
  // the first Update.
  const RunOptions* options = nullptr;

  void Update() override {
    // The hook runs before the check, so it is still called in the frame that sees the failed
    // boot.
    if (options->everyFrame) options->everyFrame();
    if (Game::bootError && !options->runOnAfterBootFailure) engine::Application::Quit();
  }
};

}  // namespace

int runShell(const RunOptions& options) {
  std::error_code ec;
  // The return value is false for a folder that already exists, which is fine here, so only the
  // error code decides.
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Debug::LogError("[gameshell] cannot create the data folder {0}: {1}", options.dataDir, ec.message());
    return 1;
  }
  // The boot reads the package's checklist at every start; without one nothing can run.
  const auto checklist = std::filesystem::path(options.packageDir) / Defines::ChecklistFileName;
  // A folder with the checklist's name is refused as well, and the error code overload reports a
  // missing file as false instead of throwing.
  if (!std::filesystem::is_regular_file(checklist, ec)) {
    engine::Debug::LogError("[gameshell] no checklist in the application package folder {0} (gameshell pack writes one)",
                            options.packageDir);
    return 1;
  }
  // Absolute paths keep both folders fixed even if the working directory changes during the run.
  engine::Application::setPersistentDataPath(std::filesystem::absolute(options.dataDir).string());
  engine::Application::setStreamingAssetsPath(std::filesystem::absolute(options.packageDir).string());
  engine::Application::setPlatform(options.platform);
  engine::Application::setInternetReachability(options.network);
  engine::Application::setVersion(options.appVersion.value_or(MyAppInfo::buildAppVersion()));
  if (options.gatewayRoot) {
    MyAppInfo::gatewayRoot = *options.gatewayRoot;
    // Folder names are appended straight to the root, so it must end in a slash: "host/a" becomes
    // "host/a/". The empty test comes first because back() on an empty string is undefined.
    if (MyAppInfo::gatewayRoot.empty() || MyAppInfo::gatewayRoot.back() != '/') MyAppInfo::gatewayRoot += '/';
  }
  BootRecovery::enabled = options.bootRecovery;
  for (const auto& file : options.trustKeyFiles) {
    auto text = engine::files::read(file);
    std::string error = "cannot be read";
    // When the file has no text the test stops before AddKey, so the preset message stands;
    // otherwise AddKey gets the same string to fill with its own reason.
    if (!text || !ContentTrust::AddKey(*text, error)) {
      engine::Debug::LogError("[gameshell] the trusted key {0} {1}", file, text ? "is not an Ed25519 public key: " + error : error);
      return 1;
    }
  }
  // A scenario that does not load would have the run answer differently from what QA asked for.
  if (options.sdkScenario && !sdks::Scenario::loadFile(*options.sdkScenario)) return 1;
  std::string logError;
  if (options.sdkLog && !sdks::EventLog::instance().writeTo(*options.sdkLog, &logError)) {
    engine::Debug::LogError("[gameshell] cannot write the SDK log {0}: {1}", *options.sdkLog, logError);
    return 1;
  }
  if (!options.networkLibraryPath.empty()) {
    // The current path is copied behind the option's folders before it is replaced: option {a}
    // with current {b, c} gives {a, b, c}.
    auto folders = options.networkLibraryPath;
    for (auto& folder : NetworkLibrary::searchPath()) folders.push_back(folder);
    NetworkLibrary::setSearchPath(std::move(folders));
  }
  if (options.logLevel) engine::Debug::holdFilter(*options.logLevel);
  else engine::Debug::setFilter(engine::LogType::Log);
  if (options.fixedStep > 0) engine::Time::setFixedStep(options.fixedStep);

  render::DrawThreads::setCount(options.renderThreads);
  render::Renderer::setPartialRedraw(!options.fullRedraw);
  // Both sizes must be positive; a width without a height leaves the default resolution.
  if (options.screenWidth > 0 && options.screenHeight > 0)
    engine::Screen::setResolution(options.screenWidth, options.screenHeight);
  // The input player, capture and window are locals of this function so that they live through the
  // frames and the teardown.
  std::optional<engine::InputScriptPlayer> input;
  if (options.inputScript) {
    auto script = engine::InputScript::Load(*options.inputScript);
    if (!script) return 1;
    input.emplace(std::move(*script));
  }
  std::unique_ptr<window::FrameCapture> capture;
  // Null is normal when no capture was asked for and a failure when it was. The window and the
  // audio file below follow the same pattern.
  if (options.captureDir && !(capture = window::FrameCapture::Start(*options.captureDir, options.captureEvery)))
    return 1;
  std::unique_ptr<window::DesktopWindow> desktop;
  if (options.window && !(desktop = window::DesktopWindow::Open("gameshell"))) return 1;
  std::shared_ptr<audio::WavWriter> audioFile;
  if (options.audioOut && !(audioFile = audio::WavWriter::Create(*options.audioOut))) return 1;
  audio::Mixer::addOutput(audioFile);
  // A desktop without a sound card still shows the game; it is only silent.
  if (options.window) audio::Mixer::addOutput(audio::SdlAudioOutput::Open());

  registerBuiltInScenes();
  auto* watcher = engine::GameObject::Create("-- BOOT WATCHER --");
  watcher->setHideFlags(engine::HideFlags::HideAndDontSave);
  // The watcher has to outlive the Loader scene, since the boot may fail after another scene has
  // replaced it.
  engine::GameObject::DontDestroyOnLoad(watcher);
  watcher->AddComponent<BootWatcher>()->options = &options;
  SRDebugPanel::Install();
  engine::SceneManager::LoadScene("Loader");

  engine::Player::run({options.maxFrames, options.maxSeconds});
  // Taken before the teardown, so nothing that happens to bootError there can change the exit
  // status.
  int status = Game::bootError ? 1 : 0;
  Game::shutdown();
  engine::Player::reset();  // scenes and objects go while everything they use still exists
  audio::Mixer::reset();
  // Closed only after the mixer has been reset; the local pointer keeps the writer alive until
  // then.
  if (audioFile) audioFile->close();
  sdks::EventLog::instance().closeFile();
  return status;
}

}  // namespace shell
