/*
 * Plays a content update from start to finish on one machine. runDemo makes a temporary work
 * folder and hands it to runDemoIn, which starts a game server, packs v1 and v2, serves the v2
 * server tree and runs the shell on the v1 package. The order matters: the game server's port is
 * written into v2's gateway file before v2 is packed, and the content server's URL must be known
 * before the shell starts. Success is judged by the version found in the data folder afterwards,
 * not by the shell's status alone.
 */
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "commands.h"
#include "gameserver/GameServer.h"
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
// The shell starts from this version's package, while the next one is what the content server
// offers.
constexpr const char* kShippedVersion = "v1";
constexpr const char* kServerVersion = "v2";
constexpr const char* kAvatars = "avatars";
// What the SDK stand-ins answer the game, beside the versions in the demo game's folder.
constexpr const char* kSdkScenario = "sdk-scenario.json";

// Filled while the command line is parsed, then read by runDemo. An unset dataDir means a folder
// inside the temporary one, which is lost at the end unless keep is set.
struct DemoOptions {
  std::string gameDir = GS_DEMO_GAME_DIR;
  std::optional<std::string> dataDir;
  bool keep = false;
  double fixedStep = 0;
  double maxSeconds = 0;
  std::optional<std::string> sdkLog;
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
  // The common layer must come first, because overwrite_existing lets the later copy win: with
  // lua/a.lua in both common and v2, the project ends up with the one from v2. Both layers have to
  // exist as folders.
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
  // For example, <project>/lua/a.lua becomes lua/a.lua, which is then looked up in the version's
  // folder and otherwise placed in common. The relative path is empty when one path is absolute
  // and the other is not, and starts with ".." when the file lies outside the project; such names
  // are returned unchanged.
  fs::path relative = fs::path(file).lexically_relative(project);
  if (relative.empty() || *relative.begin() == "..") return file;
  std::error_code ec;
  fs::path own = game / version / relative;
  return (fs::exists(own, ec) ? own : game / kCommonLayer / relative).string();
}

// Tells the content where the game server is, as a studio's gateway does: "gameServerAddress".
bool setGameServerAddress(const fs::path& project, const std::string& address) {
  const fs::path file = project / "gateway.json";
  rapidjson::Document gateway;
  auto text = engine::files::read(file.string());
  if (text) gateway.Parse(text->c_str(), text->size());
  // An unreadable file, broken JSON and a top-level value that is not an object all end here,
  // since members can be added to an object alone.
  if (!text || gateway.HasParseError() || !gateway.IsObject()) {
    std::fprintf(stderr, "demo: %s is not a JSON object\n", file.c_str());
    return false;
  }
  // AddMember does not look for an existing name, so an address already in the file is removed
  // first; otherwise the object would hold the name twice. The new value is copied with the
  // document's allocator.
  gateway.RemoveMember("gameServerAddress");
  gateway.AddMember("gameServerAddress", rapidjson::Value(address.c_str(), gateway.GetAllocator()), gateway.GetAllocator());
  rapidjson::StringBuffer out;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
  gateway.Accept(writer);
  return engine::files::writeAtomic(file.string(), std::string(out.GetString(), out.GetSize()) + "\n");
}

// Packs one version into work/<version>; its content version, or none with every error on standard error.
std::optional<int32_t> packVersion(const fs::path& game, const std::string& version, const fs::path& work,
                                   const std::optional<std::string>& gameServer = std::nullopt) {
  // Sources and results stay apart: v2 is composed in work/src/v2 and packed into work/v2, which
  // then holds the package and server folders.
  fs::path project = work / "src" / version;
  if (!composeProject(game, version, project)) return std::nullopt;
  // This edits the composed copy, so the demo game's own gateway.json stays as it is. It has to
  // happen before the pack reads the project.
  if (gameServer && !setGameServerAddress(project, *gameServer)) return std::nullopt;
  pack::PackResult result = pack::packContent(project.string(), (work / version).string());
  for (const auto& error : result.errors)
    std::fprintf(stderr, "%s: %s\n", sourceOf(error.file, project, game, version).c_str(), error.message.c_str());
  if (!result.ok()) return std::nullopt;
  std::printf("demo: packed %s as content version %d: %zu bundles, %zu scripts, %zu scenes\n", version.c_str(),
              result.version, result.bundleCount, result.scriptCount, result.sceneCount);
  return result.version;
}

// Reads the version from the checklist at the top of the data folder. None means that the file
// could not be read or did not yield a checklist.
std::optional<int32_t> installedVersion(const fs::path& dataDir) {
  auto text = engine::files::read((dataDir / "checklist").string());
  if (!text) return std::nullopt;
  auto checklist = shell::XChecklist::CreateFromData(std::move(*text));
  if (!checklist) return std::nullopt;
  return checklist->Version();
}

// Returns 0 when the update is installed, the shell's own status when that is not 0, and 1 for the
// other failures. The game server is a local of this function, so it outlives the shell's run.
int runDemoIn(const DemoOptions& options, const fs::path& work) {
  const fs::path game = options.gameDir;
  // The game server first, so that the gateway of the offered version can name its port.
  gameserver::GameServer gameServer;
  std::string error;
  if (!gameServer.start(gameserver::GameServer::Options(), &error)) {
    std::fprintf(stderr, "demo: cannot start the game server: %s\n", error.c_str());
    return 1;
  }
  const std::string gameServerAddress = "127.0.0.1:" + std::to_string(gameServer.port());
  auto shipped = packVersion(game, kShippedVersion, work);
  // When v1 fails to pack, v2 is not tried and offered stays empty, so the one check below covers
  // both. Only v2 is given the game server's address.
  auto offered = shipped ? packVersion(game, kServerVersion, work, gameServerAddress) : std::nullopt;
  if (!offered) return 1;
  std::printf("demo: game server at %s\n", gameServerAddress.c_str());

  // The players' profile pictures, beside the content the server offers.
  if (std::error_code ec; fs::is_directory(game / kAvatars, ec)) {
    // The pictures go into the folder that the content server is about to serve. A failed copy is
    // reported, but the demo goes on without them.
    fs::copy(game / kAvatars, work / kServerVersion / "server" / kAvatars, fs::copy_options::recursive, ec);
    if (ec) std::fprintf(stderr, "demo: cannot copy the profile pictures: %s\n", ec.message().c_str());
  }
  serve::ContentServer server((work / kServerVersion / "server").string());
  if (!server.start(0, &error)) {
    std::fprintf(stderr, "demo: cannot serve the content: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo: serving content version %d at %s\n", *offered, server.url().c_str());

  // The presentation options (--window, --size, --capture, --input) are the run's own; the rest is set here.
  shell::RunOptions run = options.presentation;
  // The package is v1 while the gateway root leads to v2, so the content starts out with a newer
  // version on offer.
  run.packageDir = (work / kShippedVersion / "package").string();
  // Without --data this is work/data, which is new on each run. A folder given with --data lies
  // outside the cleanup, so a second run starts with what the first one installed.
  run.dataDir = options.dataDir.value_or((work / "data").string());
  run.gatewayRoot = server.url();
  run.fixedStep = options.fixedStep;
  run.maxSeconds = options.maxSeconds;
  // The scenario file is optional: without it, sdkScenario keeps the value it had in the
  // presentation options.
  if (std::error_code ec; fs::is_regular_file(game / kSdkScenario, ec)) run.sdkScenario = (game / kSdkScenario).string();
  run.sdkLog = options.sdkLog;
  std::printf("demo: running the shell with the data folder %s\n", run.dataDir.c_str());
  // Pushes the buffered lines out before the long run, so that they appear ahead of the shell's
  // output even when standard output is a pipe.
  std::fflush(stdout);
  int status = shell::runShell(run);
  server.stop();
  if (status != 0) {
    std::fprintf(stderr, "demo: the shell exited with status %d\n", status);
    return status;
  }

  // The shell ends with 0 whenever the content quits; the demo has worked only once the update is in.
  auto installed = installedVersion(run.dataDir);
  // A newer version than the offered one passes too, as a kept data folder may hold one. With
  // version 2 on offer, an installed 2 or 3 succeeds, while 1 or no checklist fails.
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
  // If the temporary directory is unknown, mkdtemp is not called and ec holds the reason;
  // otherwise the reason is in errno. The message below picks between them in the same way.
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
    // This happens after a failed demo as well, so --keep is needed to look at its packed trees.
    // The result of the removal does not affect the status.
    fs::remove_all(work, ec);
  }
  return status;
}

}  // namespace

void addDemoCommand(CLI::App& app) {
  // Shared with the callbacks, which run during parsing, after this function has returned.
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
  // Zero is refused here, so a fixedStep of 0 can only mean that the option was not given.
  // --seconds does accept 0, which equals its default.
  demo->add_option("--fixed-step", options->fixedStep, "Step with a fixed time step, without frame pacing")
      ->check(finiteNumber(false));
  demo->add_option("--seconds", options->maxSeconds, "Stop the shell after S seconds")->check(finiteNumber(true));
  demo->add_option_function<std::string>("--sdk-log", [options](const std::string& v) { options->sdkLog = v; },
                                         "Write every call the SDKs receive to FILE as JSON lines");
  // This keeps a plain pointer to the presentation member; the shared options captured by the
  // callbacks keep that member alive.
  addPresentationOptions(*demo, options->presentation);
  demo->callback([options] { setExitStatus(runDemo(*options)); });
}

}  // namespace gameshell
