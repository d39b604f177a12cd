#pragma once

#include <string>

#include "platform/http/RequestOptions.h"
#include "platform/http/Result.h"

namespace http {

struct FetchResult {
  Result result = Result::Pending;
  long status = 0;    // 0 for local files
  std::string body;   // the content; for an HTTP error, the start of the error reply
  std::string error;
  bool ok() const { return result == Result::Success; }
};

// Reads a whole address and blocks the calling thread until it is done, without the frame loop: local
// files (file URLs, plain paths) are read directly, web addresses on the client thread. For small files
// such as those of the application package. Not for the client thread itself.
FetchResult fetchBlocking(const std::string& url, const RequestOptions& options = {});

}  // namespace http
