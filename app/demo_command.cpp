#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "presentation_options.h"
#include "pack/PackContent.h"
#include "platform/engine/Files.h"
#include "serve/ContentServer.h"
#include "shell/assets/XChecklist.h"
#include "shell/boot/ShellRun.h"

namespace gameshell {
namespace {

namespace fs = std::filesystem;

// The demo game's folders: every version is `common` overlaid with its own folder.
constexpr const char* kCommonLayer = "common";
constexpr const char* kShippedVersion = "v1";
constexpr const char* kServerVersion = "v2";

struct DemoOptions {
  std::string gameDir = GS_DEMO_GAME_DIR;
  std::optional<std::string> dataDir;
  bool keep = false;
  double fixedStep = 0;
  double maxSeconds = 0;
  shell::RunOptions presentation;  // --window, --size, --capture, --input for the shell's run
};

// The project of one version: the common files, then the version's own, which replace common ones of
// the same path.
bool composeProject(const fs::path& game, const std::string& version, const fs::path& project) {
  std::error_code made;
  fs::create_directories(project, made);
  if (made) {
    std::fprintf(stderr, "demo: cannot create %s: %s\n", project.c_str(), made.message().c_str());
    return false;
  }
  for (const fs::path& layer : {game / kCommonLayer, game / version}) {
    std::error_code ec;
    if (!fs::is_directory(layer, ec)) {
      std::fprintf(stderr, "demo: %s is not a folder\n", layer.c_str());
      return false;
    }
    fs::copy(layer, project, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "demo: cannot copy %s: %s\n", layer.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

// A file of a composed project, named where it lives in the demo game, so that errors point there.
std::string sourceOf(const std::string& file, const fs::path& project, const fs::path& game,
                     const std::string& version) {
  fs::path relative = fs::path(file).lexically_relative(project);
  if (relative.empty() || *relative.begin() == "..") return file;
  std::error_code ec;
  fs::path own = game / version / relative;
  return (fs::exists(own, ec) ? own : game / kCommonLayer / relative).string();
}

// Packs one version into work/<version>; its content version, or none with every error on standard error.
std::optional<int32_t> packVersion(const fs::path& game, const std::string& version, const fs::path& work) {
  fs::path project = work / "src" / version;
  if (!composeProject(game, version, project)) return std::nullopt;
  pack::PackResult result = pack::packContent(project.string(), (work / version).string());
  for (const auto& error : result.errors)
    std::fprintf(stderr, "%s: %s\n", sourceOf(error.file, project, game, version).c_str(), error.message.c_str());
  if (!result.ok()) return std::nullopt;
  std::printf("demo: packed %s as content version %d: %zu bundles, %zu scripts, %zu scenes\n", version.c_str(),
              result.version, result.bundleCount, result.scriptCount, result.sceneCount);
  return result.version;
}

std::optional<int32_t> installedVersion(const fs::path& dataDir) {
  auto text = engine::files::read((dataDir / "checklist").string());
  if (!text) return std::nullopt;
  auto checklist = shell::XChecklist::CreateFromData(std::move(*text));
  if (!checklist) return std::nullopt;
  return checklist->Version();
}

int runDemoIn(const DemoOptions& options, const fs::path& work) {
  const fs::path game = options.gameDir;
  auto shipped = packVersion(game, kShippedVersion, work);
  auto offered = shipped ? packVersion(game, kServerVersion, work) : std::nullopt;
  if (!offered) return 1;

  serve::ContentServer server((work / kServerVersion / "server").string());
  std::string error;
  if (!server.start(0, &error)) {
    std::fprintf(stderr, "demo: cannot serve the content: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo: serving content version %d at %s\n", *offered, server.url().c_str());

  shell::RunOptions run;
  run.packageDir = (work / kShippedVersion / "package").string();
  run.dataDir = options.dataDir.value_or((work / "data").string());
  run.gatewayRoot = server.url();
  run.fixedStep = options.fixedStep;
  run.maxSeconds = options.maxSeconds;
  copyPresentationOptions(options.presentation, run);
  std::printf("demo: running the shell with the data folder %s\n", run.dataDir.c_str());
  std::fflush(stdout);
  int status = shell::runShell(run);
  server.stop();
  if (status != 0) {
    std::fprintf(stderr, "demo: the shell exited with status %d\n", status);
    return status;
  }

  // The shell ends with 0 whenever the content quits; the demo has worked only once the update is in.
  auto installed = installedVersion(run.dataDir);
  if (!installed || *installed < *offered) {
    std::fprintf(stderr, "demo: the data folder holds content version %s, not the server's version %d\n",
                 installed ? std::to_string(*installed).c_str() : "none", *offered);
    return 1;
  }
  std::printf("demo: content version %d is installed\n", *installed);
  return 0;
}

int runDemo(const DemoOptions& options) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  std::string pattern = (temp / "gameshell-demo-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "demo: cannot create a temporary folder: %s\n",
                 ec ? ec.message().c_str() : std::strerror(errno));
    return 1;
  }
  const fs::path work = pattern;
  int status = runDemoIn(options, work);
  if (options.keep) {
    std::printf("demo: kept %s\n", work.c_str());
  } else {
    fs::remove_all(work, ec);
  }
  return status;
}

}  // namespace

void addDemoCommand(CLI::App& app) {
  auto options = std::make_shared<DemoOptions>();
  auto* demo = app.add_subcommand(
      "demo", "Pack the demo game's two versions, serve the newer one on loopback and run the shipped one against it");
  demo->add_option("--game", options->gameDir, "Demo game folder (common/, v1/, v2/)")
      ->capture_default_str()
      ->check(CLI::ExistingDirectory);
  demo->add_option_function<std::string>(
      "--data", [options](const std::string& v) { options->dataDir = v; },
      "Persistent storage folder to use and keep (default: a fresh one); a second run finds the content up to date");
  demo->add_flag("--keep", options->keep, "Keep the temporary folder with the packed trees");
  demo->add_option("--fixed-step", options->fixedStep, "Step with a fixed time step, without frame pacing")
      ->check(CLI::PositiveNumber);
  demo->add_option("--seconds", options->maxSeconds, "Stop the shell after S seconds")->check(CLI::NonNegativeNumber);
  addPresentationOptions(*demo, options->presentation);
  demo->callback([options] { setExitStatus(runDemo(*options)); });
}

}  // namespace gameshell
