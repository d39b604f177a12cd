#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace http {

// A transfer that moves no bytes for this long fails, unless the caller sets its own stall time-out.
inline constexpr int kDefaultStallTimeoutSeconds = 30;
inline constexpr int kDefaultMaxRedirects = 5;

// How a body saved to a file meets what the file already holds.
enum class FileMode { Truncate, Append };

// How a GET is made; shared by asynchronous requests and blocking fetches.
struct RequestOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  int timeoutSeconds = 0;  // whole request, connect to last byte; 0 is none
  int stallTimeoutSeconds = kDefaultStallTimeoutSeconds;  // 0 is none
  std::optional<uint64_t> byteLimit;  // most body bytes accepted; more fails the request
  int maxRedirects = kDefaultMaxRedirects;  // redirects are followed to http and https only
};

}  // namespace http
