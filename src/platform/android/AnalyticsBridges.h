#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/android/JavaValue.h"

namespace android {

class JavaRuntime;

// This host's stand-ins for the maker's two Android bridge classes, the analytics service
// "fun.quillfox.tbvk.BytedanceAppLog" and the ad-attribution service "fun.quillfox.tbvk.TencentGDT". A
// desktop has neither service, so every static call is handed, with its parameter names, to the
// observer (the SDK event log), which is how a studio sees what its game would report.
class AnalyticsBridges {
 public:
  static constexpr const char* kAppLogClass = "fun.quillfox.tbvk.BytedanceAppLog";
  static constexpr const char* kGdtClass = "fun.quillfox.tbvk.TencentGDT";

  struct Call {
    std::string className;
    std::string method;
    std::vector<std::pair<std::string, JavaValue>> arguments;
  };
  using Observer = std::function<void(const Call&)>;

  // Defines both classes in `runtime` with every method of their contract.
  static void install(JavaRuntime& runtime);
  // Process-wide: who hears the calls (none: they are only counted by the class model).
  static void setObserver(Observer observer);
};

}  // namespace android
