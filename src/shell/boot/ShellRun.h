#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
  engine::LogType logLevel = engine::LogType::Log;
  // What the device says about its network, so that content can try its mobile-network question.
  engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
};

// Boots the "Loader" scene and runs frames until the content quits or a limit is reached. Returns the
// process exit status: 0 for a quit or a reached limit, 1 when the boot failed.
int runShell(const RunOptions& options);

}  // namespace shell
