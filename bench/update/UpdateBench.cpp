// A content update against the best download tools, side by side in one run, on loopback nginx:
//
//   shell, unpaced       frames as fast as they go
//   shell, 60 fps        frame pacing on, as on a device
//   curl, one by one     one process, one URL after another over a kept-alive connection
//   curl --parallel      one process, up to 50 transfers at once (curl's default)
//   aria2c -x16 -j16     16 connections, 16 downloads at once, large files split in 16
//
// for 1000 and 10,000 files of 4 KB and 4 files of 64 MB, each straight from nginx and through a proxy that
// holds every request for 20 ms (DelayProxy: a distant server's round trip). The tools fetch the gateway,
// the server checklist and the files, as the update does. Also the longest frame of a ten-file patch against
// a 100,000-record checklist. Prints the seconds of each and the ratios to curl one by one.
//
//   update_bench [--only small|many|large|patch] [--no-latency] [--latency-only]

#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DelayProxy.h"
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
  std::string key;
  std::string name;
  std::vector<Content> files;
};

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Quits the frame loop once the update has made its final report; notes the longest gap between frames.
engine::Task watch(updatetest::LuaUpdateRun* run, double* longestFrame) {
  auto last = Clock::now();
  while (!run->finalStage()) {
    co_await engine::NextFrame{};
    const auto now = Clock::now();
    *longestFrame = std::max(*longestFrame, std::chrono::duration<double>(now - last).count());
    last = now;
  }
  engine::Application::Quit();
}

struct ShellRun {
  std::optional<double> seconds;
  int64_t frames = 0;
  double longestFrame = 0;
};

// One update into a fresh persistent folder.
ShellRun runShell(const std::string& persistent, const std::string& package, const std::string& root, bool paced) {
  fs::remove_all(persistent);
  fs::create_directories(persistent);
  engine::Player::reset();
  engine::MainThread::markCurrent();
  engine::Time::setFixedStep(0);
  engine::Application::setTargetFrameRate(paced ? 60 : -1);
  engine::QualitySettings::setVSyncCount(0);
  engine::Application::setPersistentDataPath(persistent);
  engine::Application::setStreamingAssetsPath(package);
  engine::Application::setVersion("1.0.0");
  shell::MyAppInfo::gatewayRoot = root;
  shell::GamePrefs::reset();
  // What the benchmark itself wrote (the server tree, the last run's files) is flushed first, so that the
  // update's own syncs are not charged with it.
  ::sync();

  ShellRun result;
  {
    updatetest::LuaUpdateRun run;
    const auto start = Clock::now();
    run.beginUpdate();
    // The update's first step runs inside the call, in the frame that makes it.
    result.longestFrame = seconds(start);
    shell::CoroutineHelper::Run(watch(&run, &result.longestFrame));
    engine::Player::RunLimits limits;
    limits.maxSeconds = 1200;
    result.frames = engine::Player::run(limits);
    const double elapsed = seconds(start);
    if (run.finalStage() == shell::UpdateStage::Finish) result.seconds = elapsed;
  }
  engine::Player::reset();
  return result;
}

std::optional<double> spawn(std::vector<std::string> args) {
  ::sync();  // as for the shell: each starts with nothing of the benchmark's own left to flush
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double elapsed = seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional<double>(elapsed) : std::nullopt;
}

std::optional<double> runCurl(const std::vector<std::string>& urls, const std::string& folder, bool parallel) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string config = folder + "/urls.cfg";
  {
    std::ofstream out(config);
    for (size_t i = 0; i < urls.size(); ++i)
      out << "url = \"" << urls[i] << "\"\noutput = \"" << folder << "/f" << i << "\"\n";
  }
  std::vector<std::string> args = {"curl", "--silent", "--no-progress-meter", "--fail", "--config", config};
  if (parallel) args.insert(args.begin() + 1, "--parallel");
  return spawn(args);
}

std::optional<double> runAria2(const std::vector<std::string>& urls, const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string input = folder + "/urls.txt";
  {
    std::ofstream out(input);
    for (size_t i = 0; i < urls.size(); ++i) out << urls[i] << "\n  out=f" << i << "\n";
  }
  return spawn({"aria2c", "--quiet=true", "--input-file=" + input, "--dir=" + folder, "--max-concurrent-downloads=16",
                "--max-connection-per-server=16", "--split=16", "--min-split-size=1M", "--file-allocation=none",
                "--allow-overwrite=true", "--auto-file-renaming=false", "--check-certificate=false",
                "--console-log-level=error", "--summary-interval=0"});
}

struct Row {
  std::string what;
  std::map<std::string, std::optional<double>> times;  // by contender
};

const char* kContenders[] = {"shell unpaced", "shell 60 fps", "curl serial", "curl parallel", "aria2c x16"};

std::string cell(const std::optional<double>& value) {
  char text[32];
  if (!value) return "failed";
  std::snprintf(text, sizeof text, "%.3f", *value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  bool latency = true, direct = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    if (std::strcmp(argv[i], "--no-latency") == 0) latency = false;
    if (std::strcmp(argv[i], "--latency-only") == 0) direct = false;
  }
  engine::Debug::setConsoleOutput(false);
  engine::Debug::setFilter(engine::LogType::Error);

  testsupport::TempDir work;
  const std::string package = work / "package";
  const std::string persistent = work / "persistent";
  fs::create_directories(package);
  // A shell run resets the engine's settings: the folders are set again before each checklist is shipped.
  const auto usePaths = [&] {
    engine::Application::setPersistentDataPath(persistent);
    engine::Application::setStreamingAssetsPath(package);
  };
  usePaths();

  std::vector<Scenario> scenarios;
  auto small = [](const std::string& key, int count) {
    Scenario s{key, std::to_string(count) + " x 4 KB", {}};
    for (int i = 0; i < count; ++i) s.files.push_back(Content::script("s" + std::to_string(i), updatetest::randomBytes(4096, i + 1)));
    return s;
  };
  if (only.empty() || only == "small") scenarios.push_back(small("small", 1000));
  if (only.empty() || only == "many") scenarios.push_back(small("many", 10000));
  if (only.empty() || only == "large") {
    Scenario s{"large", "4 x 64 MB", {}};
    for (int i = 0; i < 4; ++i)
      s.files.push_back(Content::bundle("b" + std::to_string(i), updatetest::randomBytes(size_t{64} << 20, 100 + i)));
    scenarios.push_back(std::move(s));
  }

  updatetest::ContentServer content;
  if (!updatetest::NginxServer::installed()) {
    std::printf("nginx is not installed (scripts/setup.sh installs nginx-light)\n");
    return 1;
  }
  updatetest::NginxServer nginx(content.folder());
  if (!nginx.running()) {
    std::printf("nginx did not start: %s\n", nginx.error().c_str());
    return 1;
  }
  updatebench::DelayProxy distant(nginx.port(), std::chrono::milliseconds(20));
  std::vector<std::pair<std::string, std::string>> servers;  // label, root
  if (direct) servers.emplace_back("loopback", nginx.url("/"));
  if (latency) servers.emplace_back("+20 ms", "http://127.0.0.1:" + std::to_string(distant.port()) + "/");
  std::printf("server: nginx on loopback; latency through a proxy that holds each request 20 ms\n");

  std::vector<Row> rows;
  int version = 1;
  for (const auto& scenario : scenarios) {
    ++version;
    usePaths();
    updatetest::shipChecklist(1, {});
    content.publish(version, scenario.files);
    content.gateway(updatetest::gatewayJson(version));
    for (const auto& [label, root] : servers) {
      std::vector<std::string> urls = {root + "brightmoor_entrance.json",
                                       root + "android2/checklist." + std::to_string(version)};
      for (const auto& file : scenario.files) urls.push_back(root + "android2/" + file.serverPath());
      Row row{scenario.name + ", " + label, {}};
      std::printf("%s:\n", row.what.c_str());
      for (bool paced : {false, true}) {
        auto shell = runShell(persistent, package, root, paced);
        row.times[paced ? "shell 60 fps" : "shell unpaced"] = shell.seconds;
        std::printf("  shell %-9s %s s, %lld frames, longest frame %.1f ms\n", paced ? "60 fps" : "unpaced",
                    cell(shell.seconds).c_str(), static_cast<long long>(shell.frames), shell.longestFrame * 1000);
      }
      row.times["curl serial"] = runCurl(urls, work / "tool", false);
      row.times["curl parallel"] = runCurl(urls, work / "tool", true);
      row.times["aria2c x16"] = runAria2(urls, work / "tool");
      for (const char* tool : {"curl serial", "curl parallel", "aria2c x16"})
        std::printf("  %-15s %s s\n", tool, cell(row.times[tool]).c_str());
      fs::remove_all(work / "tool");
      rows.push_back(std::move(row));
    }
  }

  bool allFinished = true;
  if (only.empty() || only == "patch") {
    // Ten changed files against a checklist of 100,000 records (none of them on disk: all shipped).
    std::vector<Content> records;
    for (int i = 0; i < 100000; ++i) records.push_back(Content::script("r" + std::to_string(i), "x" + std::to_string(i)));
    ++version;
    usePaths();
    updatetest::shipChecklist(version - 1, records);
    for (int i = 0; i < 10; ++i) records[static_cast<size_t>(i) * 1000] = Content::script("r" + std::to_string(i * 1000), updatetest::randomBytes(4096, 7000 + i));
    content.publish(version, records);
    content.gateway(updatetest::gatewayJson(version));
    auto shell = runShell(persistent, package, nginx.url("/"), false);
    std::printf("\nten-file patch against 100,000 records: %s s, %lld frames, longest frame %.1f ms (two frames at 60 fps: 33.3 ms)\n",
                cell(shell.seconds).c_str(), static_cast<long long>(shell.frames), shell.longestFrame * 1000);
    allFinished = shell.seconds.has_value();
  }

  std::printf("\nseconds (ratio to curl one by one)\n%-26s", "");
  for (const char* c : kContenders) std::printf(" %20s", c);
  std::printf("\n");
  for (const auto& row : rows) {
    std::printf("%-26s", row.what.c_str());
    const auto serial = row.times.at("curl serial");
    for (const char* c : kContenders) {
      const auto& t = row.times.at(c);
      allFinished = allFinished && t.has_value();
      char text[64];
      if (t && serial) std::snprintf(text, sizeof text, "%.3f (%.2f)", *t, *t / *serial);
      else std::snprintf(text, sizeof text, "%s", cell(t).c_str());
      std::printf(" %20s", text);
    }
    std::printf("\n");
  }
  return allFinished ? 0 : 1;
}
