#include "platform/android/JavaHost.h"

#include <memory>

#include "platform/android/AnalyticsBridges.h"
#include "platform/engine/ProcessState.h"

namespace android {
namespace {

struct Host {
  JavaRuntime runtime;
  std::shared_ptr<ExtensionActivity> extension = std::make_shared<ExtensionActivity>();
  Host() {
    // The members are passed directly: on first use the instance is still empty here, and
    // JavaHost::runtime() would start building another Host.
    ExtensionActivity::install(runtime, extension);
    AnalyticsBridges::install(runtime);
  }
};

std::unique_ptr<Host>& host() {
  static std::unique_ptr<Host> instance;
  if (!instance) instance = std::make_unique<Host>();
  return instance;
}

}  // namespace

JavaRuntime& JavaHost::runtime() { return host()->runtime; }

ExtensionActivity& JavaHost::extension() { return *host()->extension; }

JavaObject JavaHost::currentActivity() { return JavaObject{ExtensionActivity::kClassName}; }

void JavaHost::reset() { host() = std::make_unique<Host>(); }
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("android.JavaHost", engine::ProcessState::Stage::Platform, &JavaHost::reset);

}  // namespace android
