/*
 * Answers status queries with a fixed value, drops requests, and passes a status reported as text
 * to the registered action as a number.
 */
#include "shell/kit/ATTAuth.h"

#include <charconv>

#include "platform/engine/Debug.h"

namespace shell {

int32_t ATTAuth::GetAppTrackingAuthorizationStatus() { return -1; }

void ATTAuth::RequestTrackingAuthorizationWithCompletionHandler(std::function<void(int32_t)> /*getResult*/) {}

void ATTAuth::GetAuthorizationStatus(const std::string& status) {
  if (!getAuthorizationStatusAction) return;
  int32_t value = 0;
  const char* end = status.data() + status.size();
  auto [ptr, ec] = std::from_chars(status.data(), end, value);
  // Both tests are needed: ec catches text without a leading number or beyond 32 bits, and ptr
  // catches trailing characters, as in "3x".
  if (ec != std::errc() || ptr != end) {
    engine::Debug::LogError("[ATTAuth.GetAuthorizationStatus] not a decimal status: '{0}'", status);
    return;
  }
  getAuthorizationStatusAction(value);
}

}  // namespace shell
