#pragma once

#include <cstddef>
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
// Resume: the file holds the start of the body from an earlier attempt; the rest is asked for with a range
// request guarded by If-Range (the first reply's validator, kept beside the file), and a changed file
// starts over.
enum class FileMode { Truncate, Append, Resume };

// How a GET is made; shared by asynchronous requests and blocking fetches.
struct RequestOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  int timeoutSeconds = 0;  // whole request, connect to last byte; 0 is none
  int stallTimeoutSeconds = kDefaultStallTimeoutSeconds;  // 0 is none
  std::optional<uint64_t> byteLimit;  // most body bytes accepted; more fails the request
  int maxRedirects = kDefaultMaxRedirects;  // redirects are followed to http and https only
  bool acceptGzip = false;  // ask for a gzip body; the byte limit applies to the decoded bytes
  // A transfer slower than this many bytes a second for lowSpeedSeconds fails like a stall; 0 is none.
  uint32_t lowSpeedBytesPerSecond = 0;
  int lowSpeedSeconds = 0;
  // curl's receive buffer; 0 keeps its default (16 KB). A large body moves in fewer, larger writes with a
  // larger one, at that much memory per transfer handed to the client.
  size_t receiveBufferBytes = 0;
};

}  // namespace http
