#include "shell/boot/ShellRun.h"

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "shell/boot/BuiltInScenes.h"
#include "shell/boot/Game.h"
#include "shell/core/Defines.h"
#include "shell/core/MyAppInfo.h"

namespace shell {
namespace {

// Ends the run once the boot has failed: nothing retries it, so running on would only idle.
class BootWatcher : public engine::Component {
 public:
  void Update() override {
    if (Game::bootError) engine::Application::Quit();
  }
};

}  // namespace

int runShell(const RunOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Debug::LogError("[gameshell] cannot create the data folder {0}: {1}", options.dataDir, ec.message());
    return 1;
  }
  // The boot reads the package's checklist at every start; without one nothing can run.
  const auto checklist = std::filesystem::path(options.packageDir) / Defines::ChecklistFileName;
  if (!std::filesystem::is_regular_file(checklist, ec)) {
    engine::Debug::LogError("[gameshell] no checklist in the application package folder {0} (gameshell pack writes one)",
                            options.packageDir);
    return 1;
  }
  engine::Application::setPersistentDataPath(std::filesystem::absolute(options.dataDir).string());
  engine::Application::setStreamingAssetsPath(std::filesystem::absolute(options.packageDir).string());
  engine::Application::setPlatform(options.platform);
  engine::Application::setInternetReachability(options.network);
  engine::Application::setVersion(options.appVersion.value_or(MyAppInfo::buildAppVersion()));
  if (options.gatewayRoot) {
    MyAppInfo::gatewayRoot = *options.gatewayRoot;
    if (MyAppInfo::gatewayRoot.empty() || MyAppInfo::gatewayRoot.back() != '/') MyAppInfo::gatewayRoot += '/';
  }
  engine::Debug::setFilter(options.logLevel);
  if (options.fixedStep > 0) engine::Time::setFixedStep(options.fixedStep);

  registerBuiltInScenes();
  auto* watcher = engine::GameObject::Create("-- BOOT WATCHER --");
  watcher->setHideFlags(engine::HideFlags::HideAndDontSave);
  engine::GameObject::DontDestroyOnLoad(watcher);
  watcher->AddComponent<BootWatcher>();
  engine::SceneManager::LoadScene("Loader");

  engine::Player::run({options.maxFrames, options.maxSeconds});
  int status = Game::bootError ? 1 : 0;
  Game::shutdown();
  engine::Player::reset();  // scenes and objects go while everything they use still exists
  return status;
}

}  // namespace shell
