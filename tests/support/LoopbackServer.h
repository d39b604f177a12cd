#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// A request as the loopback server received it.
struct ReceivedRequest {
  std::string path;    // without the query
  std::string target;  // as sent, with the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::optional<std::string> header(std::string_view name) const;
};

// What the loopback server answers on one path, including the ways it can misbehave. Fields combine:
// start from a factory and set more (a stalling reply that then ends short sets announcedLength too).
struct Route {
  static constexpr size_t kNever = static_cast<size_t>(-1);

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string contentType = "application/octet-stream";
  // Answer a "Range: bytes=a-" or "bytes=a-b" request with 206 and Content-Range, and with 416 when a is
  // at or after the end; the reply carries an ETag of the body, and an If-Range of another one gets the
  // whole body. Without it a Range request gets the whole body with 200.
  bool ranges = false;
  // A Content-Length larger than the body: the body is sent, then the connection is closed.
  std::optional<size_t> announcedLength;
  bool chunked = false;  // chunked transfer coding: no Content-Length at all
  double delaySeconds = 0;  // wait before answering at all
  size_t stallAfter = kNever;  // after this many body bytes, send nothing for stallSeconds
  double stallSeconds = 0;
  size_t trickleBytes = 0;  // send the body this many bytes at a time, trickleSeconds apart
  double trickleSeconds = 0;

  static Route ok(std::string body, std::string contentType = "text/plain");
  static Route file(std::string body);  // honours ranges
  static Route error(int status, std::string body = {});
  static Route redirect(std::string location, int status = 302);
  static Route truncated(std::string body, size_t announcedLength);
  static Route stalling(std::string body, size_t stallAfter, double stallSeconds);
  static Route trickle(std::string body, size_t bytesPerStep, double secondsApart);
};

// An in-process HTTP server on 127.0.0.1 and a free port, for tests: registered routes by exact path,
// optionally a folder for every other path, and a count of the requests it received per path. Stopping
// it (or destroying it) cuts stalls and delays short.
class LoopbackServer {
 public:
  using Responder = std::function<Route(const ReceivedRequest&)>;
  // HTTPS with a freshly made self-signed certificate, which no client should accept.
  enum class Scheme { Http, HttpsSelfSigned };

  explicit LoopbackServer(Scheme scheme = Scheme::Http);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string url(std::string_view path = "/") const;

  void route(std::string path, Route route);
  // Decides per request: for instance fail the first attempts and then answer.
  void route(std::string path, Responder responder);
  // Paths without a route are files under this folder (with ranges); a missing file is a 404.
  void serveFolder(std::string folder);

  size_t requestCount(std::string_view path) const;
  std::vector<ReceivedRequest> requests(std::string_view path) const;

  void stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
