#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/RuntimePlatform.h"

namespace shell {

// How one run of the shell is set up (the `gameshell run` options).
struct RunOptions {
  std::string packageDir;  // application package folder
  std::string dataDir;     // persistent storage folder
  std::optional<std::string> gatewayRoot;
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  std::optional<std::string> appVersion;
  int64_t maxFrames = 0;
  double maxSeconds = 0;
  double fixedStep = 0;  // 0: real time with frame pacing
  // A log filter for the whole run; without one, everything shows until the boot raises the filter to errors.
  std::optional<engine::LogType> logLevel;
  std::optional<std::string> sdkScenario;  // what the SDK stand-ins answer (docs/sdk-scenarios.md)
  std::optional<std::string> sdkLog;       // where every SDK call is written as JSON lines
  // Public key files that served content must be signed with, besides the build's (docs/signing.md).
  std::vector<std::string> trustKeyFiles;
  // Installed content that fails its boot twice in a row gives way to the previous content (BootRecovery).
  bool bootRecovery = true;
  // Folders searched first for the native network library (before the default search path).
  std::vector<std::string> networkLibraryPath;
  std::optional<std::string> inputScript;  // scripted input file (docs/input-script.md)
  bool window = false;                      // show the screen in a desktop window
  int screenWidth = 0, screenHeight = 0;    // 0: the engine's default screen size
  std::optional<std::string> captureDir;    // write drawn frames there as PNG
  int captureEvery = 1;
  unsigned renderThreads = 0;               // threads drawing a frame; 0: the cores available, at most 8
  bool fullRedraw = false;                  // draw every frame whole instead of only what changed
  // Called once a frame on the main thread (a development run's file watcher).
  std::function<void()> everyFrame;
  // Keep running after a failed boot, for a watched run that restarts once the content is mended.
  bool runOnAfterBootFailure = false;
  std::optional<std::string> audioOut;      // write the sound mix there as a WAV file
  // What the device says about its network, so that content can try its mobile-network question.
  engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
};

// Boots the "Loader" scene and runs frames until the content quits or a limit is reached. Returns the
// process exit status: 0 for a quit or a reached limit, 1 when the boot failed or the run could not be set
// up (a missing checklist, an unreadable trusted key, an unreadable input script, no display for a window, a capture folder that
// cannot be written).
int runShell(const RunOptions& options);

}  // namespace shell
