#pragma once

#include <string>
#include <string_view>

#include "platform/http/Request.h"

namespace shell {

// The address of a gateway file: the gateway root, the file name and, as the query, the current time in
// whole seconds since 1970-01-01 UTC (it only defeats caches): "<root>version.gw?q=1700000000".
class GatewayAddress {
 public:
  static std::string Make(std::string_view fileName);
  // Sends the GET for a gateway document at `url`: `timeout` in whole seconds (0: none), the body capped
  // at IGatewayAdapter::kMaxDocumentBytes.
  static http::RequestPtr Send(const std::string& url, int32_t timeout);
};

}  // namespace shell
