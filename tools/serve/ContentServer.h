#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace serve {

// Serves a content server tree (gateway file, android2/...) over plain HTTP on a loopback address for
// content development, answering as a static web server would (ETag, Last-Modified, conditional requests,
// byte ranges, content types), so that caching and resumed downloads can be tried against it. Files only,
// nothing outside the root. Production content goes on nginx, an object store or a CDN.
class ContentServer {
 public:
  using RequestLog = std::function<void(const std::string& method, const std::string& path, int status)>;

  explicit ContentServer(std::string root);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port) and serves on a background thread; false with `error` set
  // when the root is not a server tree (a folder with the gateway file) or the port cannot be had, and why.
  bool start(int port, std::string* error);
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string url() const;
  void setRequestLog(RequestLog log) { log_ = std::move(log); }

 private:
  void serveFile(const httplib::Request& req, httplib::Response& res) const;

  std::string root_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenEnded_ = false;
  int port_ = 0;
  RequestLog log_;
};

}  // namespace serve
