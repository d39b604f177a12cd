#include "shell/update/GatewayAddress.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>

#include "shell/core/MyAppInfo.h"
#include "shell/update/IGatewayAdapter.h"

namespace shell {

std::string GatewayAddress::Make(std::string_view fileName) {
  const int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return fmt::format("{0}{1}?q={2}", MyAppInfo::gatewayRoot, fileName, seconds);
}

http::RequestPtr GatewayAddress::Send(const std::string& url, int32_t timeout) {
  auto request = http::Request::get(url);
  request->setTimeout(timeout);
  request->setByteLimit(IGatewayAdapter::kMaxDocumentBytes);
  // The cap counts the decoded bytes, so a small compressed body cannot unpack into a huge one.
  request->setAcceptGzip();
  request->send();
  return request;
}

}  // namespace shell
