// A content update of many small files and of a few large ones from a loopback static server, against
// curl fetching the same URLs in one process, side by side in one run; with frame pacing off (frames as
// fast as they go) and on (60 frames a second, as on a device). Prints each time and the ratios.
//
//   update_bench [--small-count N] [--large-megabytes M]
//
// The server is nginx when it is installed (scripts/setup.sh installs nginx-light), else the in-process
// test server.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NginxServer.h"
#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Player.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using updatetest::Content;

struct Scenario {
  std::string name;
  std::vector<Content> files;
};

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Quits the frame loop once the update has made its final report.
engine::Task quitWhenDone(updatetest::LuaUpdateRun* run) {
  while (!run->finalStage()) co_await engine::NextFrame{};
  engine::Application::Quit();
}

// One update into an empty persistent folder; seconds taken, or none when it did not finish.
std::optional<double> runUpdate(const std::string& persistent, const std::string& package, const std::string& root,
                                bool paced) {
  fs::remove_all(persistent);
  fs::create_directories(persistent);
  engine::Player::reset();
  engine::MainThread::markCurrent();
  engine::Time::setFixedStep(0);
  // Unpaced: no frame rate and no vertical sync, so frames follow each other at once.
  engine::Application::setTargetFrameRate(paced ? 60 : -1);
  engine::QualitySettings::setVSyncCount(0);
  engine::Application::setPersistentDataPath(persistent);
  engine::Application::setStreamingAssetsPath(package);
  engine::Application::setVersion("1.0.0");
  shell::MyAppInfo::gatewayRoot = root;
  shell::GamePrefs::ResetForTests();

  std::optional<double> taken;
  {
    updatetest::LuaUpdateRun run;
    const auto start = Clock::now();
    run.beginUpdate();
    shell::CoroutineHelper::Run(quitWhenDone(&run));
    engine::Player::RunLimits limits;
    limits.maxSeconds = 600;
    const int64_t frames = engine::Player::run(limits);
    const double elapsed = seconds(start);
    if (run.finalStage() == shell::UpdateStage::Finish) taken = elapsed;
    std::printf("    shell update: %s in %.3f s, %lld frames\n", taken ? "finished" : "FAILED", elapsed,
                static_cast<long long>(frames));
  }
  engine::Player::reset();
  return taken;
}

// curl fetching every URL in one process, one after another over kept-alive connections.
std::optional<double> runCurl(const std::vector<std::string>& urls, const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string config = folder + "/urls.cfg";
  {
    std::ofstream out(config);
    for (size_t i = 0; i < urls.size(); ++i)
      out << "url = \"" << urls[i] << "\"\noutput = \"" << folder << "/f" << i << "\"\n";
  }
  std::vector<std::string> args = {"curl", "--silent", "--fail", "--config", config};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double elapsed = seconds(start);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("    curl:         %s in %.3f s\n", ok ? "finished" : "FAILED", elapsed);
  return ok ? std::optional<double>(elapsed) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  int smallCount = 1000;
  int largeMegabytes = 64;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--small-count") == 0) smallCount = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--large-megabytes") == 0) largeMegabytes = std::atoi(argv[i + 1]);
  }
  engine::Debug::setConsoleOutput(false);
  engine::Debug::setFilter(engine::LogType::Error);

  testsupport::TempDir work;
  const std::string package = work / "package";
  const std::string persistent = work / "persistent";
  fs::create_directories(package);
  engine::Application::setPersistentDataPath(persistent);
  engine::Application::setStreamingAssetsPath(package);

  std::vector<Scenario> scenarios(2);
  scenarios[0].name = std::to_string(smallCount) + " files of 4 KB";
  for (int i = 0; i < smallCount; ++i)
    scenarios[0].files.push_back(Content::script("s" + std::to_string(i), updatetest::randomBytes(4096, i + 1)));
  scenarios[1].name = "4 files of " + std::to_string(largeMegabytes) + " MB";
  for (int i = 0; i < 4; ++i)
    scenarios[1].files.push_back(Content::bundle(
        "b" + std::to_string(i), updatetest::randomBytes(static_cast<size_t>(largeMegabytes) << 20, 100 + i)));

  updatetest::ContentServer content;  // writes the server tree; nginx serves it when it can
  std::unique_ptr<updatetest::NginxServer> nginx;
  if (updatetest::NginxServer::installed()) {
    nginx = std::make_unique<updatetest::NginxServer>(content.folder());
    if (!nginx->running()) {
      std::printf("nginx did not start (%s); using the in-process server\n", nginx->error().c_str());
      nginx.reset();
    }
  }
  const std::string root = nginx ? nginx->url("/") : content.http().url("/");
  std::printf("server: %s\n", nginx ? "nginx" : "in-process test server");

  int version = 1;
  std::vector<std::pair<std::string, double>> ratios;
  for (const auto& scenario : scenarios) {
    // Each scenario is its own content version; the package ships an empty checklist.
    ++version;
    updatetest::shipChecklist(1, {});
    content.publish(version, scenario.files);
    content.gateway(updatetest::gatewayJson(version));
    std::vector<std::string> urls = {root + "brightmoor_entrance.json",
                                     root + "android2/checklist." + std::to_string(version)};
    for (const auto& file : scenario.files) urls.push_back(root + "android2/" + file.serverPath());

    for (bool paced : {false, true}) {
      std::printf("%s, frame pacing %s:\n", scenario.name.c_str(), paced ? "on (60 fps)" : "off");
      auto ours = runUpdate(persistent, package, root, paced);
      auto curl = runCurl(urls, work / "curl");
      if (ours && curl) {
        ratios.emplace_back(scenario.name + (paced ? ", paced" : ", unpaced"), *ours / *curl);
        std::printf("    ratio shell/curl: %.2f\n", *ours / *curl);
      }
      fs::remove_all(work / "curl");
    }
  }

  std::printf("\nshell update time / curl time:\n");
  for (const auto& [name, ratio] : ratios) std::printf("  %-32s %8.2f\n", name.c_str(), ratio);
  return ratios.size() == scenarios.size() * 2 ? 0 : 1;
}
