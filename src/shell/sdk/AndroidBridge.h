#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaHost.h"
#include "platform/engine/Debug.h"

namespace shell {

// What the two analytics bridges share: the activity and the maker's bridge class, fetched at first use
// and kept, and the rule that event calls before Init are dropped. A failure of the Java side is thrown
// (as android::JavaException), so it reaches the Lua caller; the bridge's state stays as it was.
class AndroidBridge {
 public:
  AndroidBridge(const char* className, const char* logPrefix) : className_(className), logPrefix_(logPrefix) {}

  // Runs once per process: later calls, whatever their arguments, do nothing.
  template <class... A>
  void init(const A&... args) {
    if (_sdkInited) return;
    _sdkInited = true;  // before the call: a failed first Init is not retried
    engine::Debug::Log(std::string(logPrefix_) + "Init");
    klass().callStatic<void>("Init", activity(), args...).orThrow();
  }

  template <class... A>
  void event(std::string_view method, const A&... args) {
    if (!_sdkInited) return;
    engine::Debug::Log(std::string(logPrefix_) + std::string(method));
    klass().callStatic<void>(method, args...).orThrow();
  }

  bool inited() const { return _sdkInited; }
  const std::optional<android::JavaObject>& mActivity() const { return mActivity_; }

 private:
  const android::JavaObject& activity() {
    if (!mActivity_) mActivity_ = android::JavaHost::currentActivity();
    return *mActivity_;
  }
  android::JavaClass klass() {
    if (!mClass_) mClass_ = className_;
    return android::JavaClass(*mClass_);
  }

  const char* className_;
  const char* logPrefix_;
  std::optional<android::JavaObject> mActivity_;
  std::optional<std::string> mClass_;
  bool _sdkInited = false;
};

}  // namespace shell
