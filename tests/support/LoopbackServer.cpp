/*
 * Runs an httplib server on a thread of its own and lets a test script its replies. Each GET is
 * recorded, then matched to the responder for its exact path or, failing that, to a file in the
 * served folder, which yields a Route. A plain Route is sent whole; one with a false length,
 * chunking, a stall or a trickle goes through a content provider that sends it in pieces. Test and
 * handler threads share the routes, the folder, the recorded requests and the stop flag under one
 * mutex, and stop() wakes waiting handlers before it joins.
 */
#include "support/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "bytes=a-" or "bytes=a-b": the first and last byte asked for (last none when open-ended).
std::optional<std::pair<size_t, std::optional<size_t>>> parseRange(const std::string& value) {
  const std::string prefix = "bytes=";
  if (value.rfind(prefix, 0) != 0) return std::nullopt;
  auto spec = value.substr(prefix.size());
  auto dash = spec.find('-');
  // Suffix ranges ("bytes=-500") and lists ("bytes=0-1,5-6") are refused here; applyRange then
  // leaves the whole body with its 200.
  if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos) return std::nullopt;
  try {
    size_t first = std::stoull(spec.substr(0, dash));
    auto rest = spec.substr(dash + 1);
    if (rest.empty()) return std::make_pair(first, std::optional<size_t>());
    size_t last = std::stoull(rest);
    if (last < first) return std::nullopt;
    return std::make_pair(first, std::optional<size_t>(last));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A key and a self-signed certificate for 127.0.0.1, valid for a day.
struct SelfSignedCertificate {
  SelfSignedCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) throw std::runtime_error("loopback server: cannot make a key");
    // The stored version counts from zero, so 2 means X.509 v3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs; the signature
    // comes last because it covers the fields set above.
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("loopback server: cannot sign");
  }
  ~SelfSignedCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

std::unique_ptr<httplib::Server> makeServer(LoopbackServer::Scheme scheme) {
  if (scheme == LoopbackServer::Scheme::Http) return std::make_unique<httplib::Server>();
  SelfSignedCertificate certificate;  // the server keeps its own references
  auto server = std::make_unique<httplib::SSLServer>(certificate.cert, certificate.key);
  if (!server->is_valid()) throw std::runtime_error("loopback server: cannot set TLS up");
  return server;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  // answer() stored the names in lower case, so the lookup ignores the caller's case.
  auto it = headers.find(lowerCase(std::string(name)));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

Route Route::ok(std::string body, std::string contentType) {
  Route route;
  route.body = std::move(body);
  route.contentType = std::move(contentType);
  return route;
}

Route Route::file(std::string body) {
  Route route;
  route.body = std::move(body);
  route.ranges = true;
  return route;
}

Route Route::error(int status, std::string body) {
  Route route = ok(std::move(body));
  route.status = status;
  return route;
}

Route Route::redirect(std::string location, int status) {
  Route route;
  route.status = status;
  route.headers.emplace_back("Location", std::move(location));
  return route;
}

Route Route::truncated(std::string body, size_t announcedLength) {
  Route route;
  route.body = std::move(body);
  route.announcedLength = announcedLength;
  return route;
}

Route Route::stalling(std::string body, size_t stallAfter, double stallSeconds) {
  Route route;
  route.body = std::move(body);
  route.stallAfter = stallAfter;
  route.stallSeconds = stallSeconds;
  return route;
}

Route Route::trickle(std::string body, size_t bytesPerStep, double secondsApart) {
  Route route;
  route.body = std::move(body);
  route.trickleBytes = bytesPerStep;
  route.trickleSeconds = secondsApart;
  return route;
}

class LoopbackServer::Impl {
 public:
  explicit Impl(Scheme scheme) : server_(makeServer(scheme)), scheme_(scheme) {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    });
    // One request per connection: an idle kept-alive connection would hold stop() up for seconds.
    server_->set_keep_alive_max_count(1);
    // Binding before the thread starts makes the port known, or the failure thrown, inside the
    // constructor.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind to 127.0.0.1");
    // The constructor returns only once the server is running, so a test can connect at once and
    // stop() has a running server to end.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }

  ~Impl() { stop(); }

  // May be called again, as the destructor does after an explicit stop: the flag turns the second
  // call into a no-op. Setting the flag under the mutex means a handler about to wait in pause()
  // cannot miss the wake-up. Waking comes before the join, which would otherwise last until
  // pending stalls and delays ran out.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  Scheme scheme() const { return scheme_; }

  void route(std::string path, Responder responder) {
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = std::move(responder);
  }

  void serveFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
  }

  size_t requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return std::count_if(received_.begin(), received_.end(), [&](const auto& r) { return r.path == path; });
  }

  std::vector<ReceivedRequest> requests(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> result;
    std::copy_if(received_.begin(), received_.end(), std::back_inserter(result),
                 [&](const auto& r) { return r.path == path; });
    return result;
  }

 private:
  // Waits up to `seconds`; false when the server is stopping.
  bool pause(double seconds) {
    // wait_for returns the predicate's value, hence the negation: true after the full time, false
    // as soon as stop() sets the flag. The mutex is released while waiting, so other requests go
    // on.
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
  }

  Route routeFor(const ReceivedRequest& received) {
    // The responder is copied under the lock and called after its release, so it may itself call
    // route() or requestCount(), which take the same mutex.
    Responder responder;
    std::string folder;
    {
      std::lock_guard lock(mutex_);
      if (auto it = routes_.find(received.path); it != routes_.end()) responder = it->second;
      folder = folder_;
    }
    if (responder) return responder(received);
    // A path with two dots in a row gets 404, even a plain name such as "a..b".
    if (folder.empty() || received.path.find("..") != std::string::npos) return Route::error(404, "not found");
    // The leading slash goes because joining an absolute path would replace the folder: "/a/b.bin"
    // becomes "a/b.bin" below it.
    auto bytes = readFile(std::filesystem::path(folder) / received.path.substr(1));
    return bytes ? Route::file(std::move(*bytes)) : Route::error(404, "not found");
  }

  void answer(const httplib::Request& request, httplib::Response& response) {
    // httplib would cut the body to the asked range by itself; the routes decide how ranges are answered.
    const_cast<httplib::Request&>(request).ranges.clear();

    ReceivedRequest received{request.path, request.target, {}};
    for (const auto& [name, value] : request.headers) received.headers.emplace(lowerCase(name), value);
    {
      // Recorded before the responder runs, so requestCount() called from a responder includes the
      // current request: 1 on the first attempt.
      std::lock_guard lock(mutex_);
      received_.push_back(received);
    }
    Route route = routeFor(received);
    if (route.delaySeconds > 0 && !pause(route.delaySeconds)) return;

    response.status = route.status;
    for (const auto& [name, value] : route.headers) response.set_header(name, value);
    std::string body = std::move(route.body);
    if (route.ranges && route.status == 200) {
      // A file with ranges names its version, and If-Range with another version gets the whole file.
      const std::string etag = "\"" + std::to_string(std::hash<std::string>{}(body)) + "\"";
      // An ETag set by the route wins, and If-Range is then compared with that one.
      if (!response.has_header("ETag")) response.set_header("ETag", etag);
      const auto ifRange = received.header("If-Range");
      const bool sameVersion = !ifRange || *ifRange == response.get_header_value("ETag");
      if (auto range = received.header("Range"); range && sameVersion) applyRange(*range, body, response);
    }
    // The body may be cut to a range by now, so stallAfter and trickleBytes count from the start
    // of that range.
    route.body = std::move(body);

    bool plain = !route.announcedLength && !route.chunked && route.stallAfter == Route::kNever &&
                 route.trickleBytes == 0;
    if (plain) {
      response.set_content(route.body, route.contentType);
      return;
    }
    // httplib calls the provider after answer() has returned and once per piece, so the Route and
    // the stalled flag live on the heap, owned by the lambda.
    auto shared = std::make_shared<Route>(std::move(route));
    auto stalled = std::make_shared<bool>(false);
    if (shared->chunked) {
      response.set_chunked_content_provider(shared->contentType,
                                            [this, shared, stalled](size_t offset, httplib::DataSink& sink) {
                                              // The end of a chunked body is a regular end,
                                              // whereas sendPiece would return false there and cut
                                              // the connection. announcedLength plays no part in
                                              // this branch.
                                              if (offset < shared->body.size()) {
                                                return sendPiece(*shared, *stalled, offset, sink);
                                              }
                                              sink.done();
                                              return true;
                                            });
      return;
    }
    // With 10 bytes of body and 20 announced, httplib asks again at offset 10 and sendPiece
    // returns false, which closes the connection early.
    size_t length = shared->announcedLength.value_or(shared->body.size());
    response.set_content_provider(length, shared->contentType,
                                  [this, shared, stalled](size_t offset, size_t, httplib::DataSink& sink) {
                                    return sendPiece(*shared, *stalled, offset, sink);
                                  });
  }

  static void applyRange(const std::string& value, std::string& body, httplib::Response& response) {
    auto range = parseRange(value);
    if (!range) return;
    size_t size = body.size();
    // An empty body ends up here for any range, as 0 >= 0, so size - 1 below cannot wrap around.
    if (range->first >= size) {
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      body.clear();
      return;
    }
    // A last byte past the end is clamped: "bytes=4-99" of 10 bytes gives last = 9, the header
    // "bytes 4-9/10" and 6 bytes.
    size_t last = std::min(range->second.value_or(size - 1), size - 1);
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" + std::to_string(last) + "/" +
                                             std::to_string(size));
    body = body.substr(range->first, last - range->first + 1);
  }

  // Sends the next piece of a misbehaving body; false closes the connection.
  bool sendPiece(const Route& route, bool& stalled, size_t offset, httplib::DataSink& sink) {
    const std::string& body = route.body;
    if (offset >= body.size()) return false;  // announced more than there is: cut the reply short
    // The stall happens once, when the offset lands exactly on stallAfter; the cap on `end`
    // further down makes a piece stop there. With 10 bytes, stallAfter 4 and trickleBytes 3, the
    // pieces are 0-3, 3-4, the stall, then 4-7 and 7-10 (ends excluded).
    if (!stalled && offset == route.stallAfter) {
      stalled = true;
      if (!pause(route.stallSeconds)) return false;
    }
    if (route.trickleBytes > 0 && offset > 0 && !pause(route.trickleSeconds)) return false;
    size_t end = body.size();
    if (route.trickleBytes > 0) end = std::min(end, offset + route.trickleBytes);
    if (!stalled && route.stallAfter > offset) end = std::min(end, route.stallAfter);
    return sink.write(body.data() + offset, end - offset);
  }

  std::unique_ptr<httplib::Server> server_;
  Scheme scheme_;
  int port_ = 0;
  std::thread thread_;
  // Guards stopping_, routes_, folder_ and received_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Responder, std::less<>> routes_;
  std::string folder_;
  std::vector<ReceivedRequest> received_;
};

LoopbackServer::LoopbackServer(Scheme scheme) : impl_(std::make_unique<Impl>(scheme)) {}

LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::port() const { return impl_->port(); }

std::string LoopbackServer::url(std::string_view path) const {
  const char* scheme = impl_->scheme() == Scheme::Http ? "http" : "https";
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(impl_->port()) + std::string(path);
}

void LoopbackServer::route(std::string path, Route route) {
  // Each request gets a copy of the route, since answer() moves the body out of what it receives.
  impl_->route(std::move(path), [route = std::move(route)](const ReceivedRequest&) { return route; });
}

void LoopbackServer::route(std::string path, Responder responder) {
  impl_->route(std::move(path), std::move(responder));
}

void LoopbackServer::serveFolder(std::string folder) { impl_->serveFolder(std::move(folder)); }

size_t LoopbackServer::requestCount(std::string_view path) const { return impl_->requestCount(path); }

std::vector<ReceivedRequest> LoopbackServer::requests(std::string_view path) const { return impl_->requests(path); }

void LoopbackServer::stop() { impl_->stop(); }

}  // namespace testsupport
