#include "platform/android/JavaHost.h"

#include <memory>

namespace android {
namespace {

struct Host {
  JavaRuntime runtime;
  std::shared_ptr<ExtensionActivity> extension = std::make_shared<ExtensionActivity>();
  Host() { ExtensionActivity::install(runtime, extension); }
};

std::unique_ptr<Host>& host() {
  static std::unique_ptr<Host> instance;
  if (!instance) instance = std::make_unique<Host>();
  return instance;
}

}  // namespace

JavaRuntime& JavaHost::runtime() { return host()->runtime; }

ExtensionActivity& JavaHost::extension() { return *host()->extension; }

void JavaHost::reset() { host() = std::make_unique<Host>(); }

}  // namespace android
