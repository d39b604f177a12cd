#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace shell {

// The iOS tracking-authorisation bridge. This build has no iOS tracking framework behind it: the status
// is always "not determined" (-1) and a request is never answered.
class ATTAuth {
 public:
  static inline std::function<void(int32_t)> getAuthorizationStatusAction;

  static int32_t GetAppTrackingAuthorizationStatus();
  static void RequestTrackingAuthorizationWithCompletionHandler(std::function<void(int32_t)> getResult);

  // Receiver of the status the native side reports, as decimal text.
  void GetAuthorizationStatus(const std::string& status);
};

}  // namespace shell
