/*
 * Adds the `run` command, which turns the command line into RunOptions and passes them to
 * runShell. With --content the project is packed first and its package folder takes the place of
 * packageDir; with --watch the running shell also polls the project on each frame. The data folder
 * is chosen last, since its default depends on the package that will run. The shell's status
 * becomes the exit status.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "commands.h"
#include "ContentRun.h"
#include "presentation_options.h"
#include "shell/boot/ShellRun.h"
#include "shell/core/AppIdentity.h"

namespace gameshell {
namespace {

// One folder per application, named by its identity, under the user's data directory.
std::string defaultDataDir(const std::string& packageDir, const std::string& origin) {
  const std::string identity = shell::AppIdentity::Of(packageDir, origin);
  // An empty variable counts as unset. With XDG_DATA_HOME=/d the result is
  // /d/gameshell/<identity>; without it the folder goes below HOME, and with neither it is
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gameshell/" + identity;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/gameshell/" + identity;
  return "gameshell-data/" + identity;
}

}  // namespace

void addRunCommand(CLI::App& app) {
  auto options = std::make_shared<shell::RunOptions>();
  // Set before --package is registered, because capture_default_str takes the default shown in the
  // help from the current value.
  options->packageDir = "package";
  auto* run = app.add_subcommand("run", "Boot the \"Loader\" scene and run frames until the content quits");

  // Keys have to be lower case in the maps given to oneOf, as it lowers the typed text before the
  // lookup: "iOS" is found as "ios".
  static const std::map<std::string, engine::RuntimePlatform> platforms = {
      {"android", engine::RuntimePlatform::Android},
      {"ios", engine::RuntimePlatform::IPhonePlayer},
      {"editor", engine::RuntimePlatform::LinuxEditor}};
  static const std::map<std::string, engine::LogType> levels = {{"info", engine::LogType::Log},
                                                                {"warning", engine::LogType::Warning},
                                                                {"error", engine::LogType::Error}};

  run->add_option("--package", options->packageDir, "Application package folder (checklist, scripts/, bundle/)")
      ->capture_default_str();
  run->add_option("--data", options->dataDir,
                  "Persistent storage folder (default: ~/.local/share/gameshell/<the package's identifier>)");
  run->add_option_function<std::string>("--gateway", [options](const std::string& v) { options->gatewayRoot = v; },
                                        "Gateway root URL");
  // oneOf replaces the name with the number of its enum value, which CLI11 then converts.
  // default_str changes the help text alone, so "android" has to agree with the initial value in
  // RunOptions; the same holds for "wifi" below.
  run->add_option("--platform", options->platform, "Platform the shell runs as")
      ->transform(oneOf(platforms))
      ->default_str("android");
  run->add_option_function<std::string>("--app-version", [options](const std::string& v) { options->appVersion = v; },
                                        "Application version name X.Y.Z");
  run->add_option("--frames", options->maxFrames, "Stop after N frames")->check(finiteNumber(true));
  run->add_option("--seconds", options->maxSeconds, "Stop after S seconds")->check(finiteNumber(true));
  run->add_option("--fixed-step", options->fixedStep, "Step with a fixed time step, without frame pacing")
      ->check(finiteNumber(false));
  run->add_option("--network-library-path", options->networkLibraryPath,
                  "Folder to look in first for the network library (libnetworkdll.so); may repeat")
      ->check(CLI::ExistingDirectory);
  // Goes through a callback so that logLevel is left untouched when the option is absent.
  run->add_option_function<engine::LogType>(
         "--log-level", [options](engine::LogType level) { options->logLevel = level; },
         "Log filter for the whole run (default: everything until the boot shows errors only)")
      ->transform(oneOf(levels));
  run->add_option_function<std::string>(
         "--sdk-scenario", [options](const std::string& v) { options->sdkScenario = v; },
         "JSON file of what the SDK stand-ins answer (docs/sdk-scenarios.md); default: every call succeeds")
      ->check(CLI::ExistingFile);
  run->add_option_function<std::string>("--sdk-log", [options](const std::string& v) { options->sdkLog = v; },
                                        "Write every call the SDKs receive to FILE as JSON lines");
  run->add_option("--trust-key", options->trustKeyFiles,
                  "Ed25519 public key file that served content must be signed with; may repeat (docs/signing.md)")
      ->check(CLI::ExistingFile);
  run->add_flag_callback("--no-boot-recovery", [options] { options->bootRecovery = false; },
                         "Keep installed content that fails its boot instead of going back to the previous one");
  // Keeps a pointer into *options, which stays alive because the callbacks share ownership of it.
  addPresentationOptions(*run, *options);
  static const std::map<std::string, engine::NetworkReachability> networks = {
      {"wifi", engine::NetworkReachability::ReachableViaLocalAreaNetwork},
      {"mobile", engine::NetworkReachability::ReachableViaCarrierDataNetwork},
      {"none", engine::NetworkReachability::NotReachable}};
  run->add_option("--network", options->network, "Network the device reports: wifi, mobile or none")
      ->transform(oneOf(networks))
      ->default_str("wifi");
  auto content = std::make_shared<std::string>();
  auto watch = std::make_shared<bool>(false);
  // excludes looks the other option up by name, so --package must already be registered at this
  // point.
  auto* contentOption = run->add_option("--content", *content,
                                        "Pack this content project into a temporary folder and run it")
                            ->check(CLI::ExistingDirectory)
                            ->excludes("--package");
  run->add_flag("--watch", *watch, "With --content: repack and restart in place when a file of the project changes")
      ->needs(contentOption);
  run->callback([options, content, watch] {
    // Declared outside the block below so that the temporary folder lasts until runShell has
    // returned; it is removed when this callback ends.
    std::optional<ContentRun> packed;
    if (!content->empty()) {
      auto started = ContentRun::Start(*content);
      // The reason has already been printed by Start, so setting the status is enough.
      if (!started) return setExitStatus(1);
      packed.emplace(std::move(*started));
      options->packageDir = packed->packageDir().string();
      if (*watch) {
        // Holds a reference to the local packed, so everyFrame may be called only while this
        // callback is running.
        options->everyFrame = [&packed] { packed->poll(); };
        options->runOnAfterBootFailure = true;
      }
    }
    // Runs after packageDir has its final value. For packed content the origin is the project
    // folder, because the temporary package path differs from run to run and could not lead back
    // to the same data.
    if (options->dataDir.empty()) {
      options->dataDir = defaultDataDir(options->packageDir, packed ? packed->project().string() : options->packageDir);
    }
    setExitStatus(shell::runShell(*options));
  });
}

}  // namespace gameshell
