#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/http/Headers.h"

namespace http {

// Status and header fields of the final response (after redirects). Local file reads have status 0.
struct ResponseHead {
  long status = 0;
  std::string statusLine;  // "HTTP/1.1 206 Partial Content"
  Headers headers;
  std::optional<uint64_t> contentLength;
  // A resumed file: the bytes it held that this reply continues (0 when the whole body comes again).
  uint64_t continuedBytes = 0;
};

}  // namespace http
