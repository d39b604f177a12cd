#include "serve/ContentServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "shell/core/Defines.h"

namespace serve {
namespace fs = std::filesystem;

namespace {

const char* contentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt" || ext == ".lua") return "text/plain; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";  // checklists, scripts and bundles
}

std::string httpDate(time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// Why a port cannot be had, asked of the system before the server tries it.
std::string bindProblem(const char* host, int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return std::strerror(errno);
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host, &address.sin_addr);
  std::string problem;
  if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    if (error == EADDRINUSE) problem = "another program listens on it (choose another --port, or 0 for a free one)";
    else if (error == EACCES) problem = "ports below 1024 need root (choose a port from 1024 up)";
    else problem = std::strerror(error);
  }
  ::close(sock);
  return problem;
}

// Whether some range of a request starts inside a file of `size` bytes (httplib answers the others with a
// 206 of a negative length).
bool satisfiable(const httplib::Ranges& ranges, size_t size) {
  for (const auto& [first, last] : ranges) {
    if (first < 0 ? last > 0 && size > 0 : static_cast<size_t>(first) < size && (last < 0 || last >= first)) return true;
  }
  return false;
}

}  // namespace

ContentServer::ContentServer(std::string root) : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {}

ContentServer::~ContentServer() { stop(); }

bool ContentServer::start(int port, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) {
    if (error) *error = "not a folder: " + root_;
    return false;
  }
  const std::string gateway(shell::Defines::GatewayFileName);
  if (!fs::is_regular_file(fs::path(root_) / gateway, ec)) {
    if (error) {
      *error = fmt::format("{0} is not a server tree: it has no gateway file \"{1}\" (serve OUT/server of gameshell pack)",
                           root_, gateway);
    }
    return false;
  }
  root_ = fs::canonical(root_, ec).string();
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serveFile(req, res); });
  // Idle keep-alive connections hold stop() up for their time-out: keep it short for a development server.
  server_->set_keep_alive_timeout(1);
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (log_) log_(req.method, req.path, res.status);
  });
  // httplib's default adds SO_REUSEPORT, with which a second server binds a port that one already serves
  // and takes a share of its requests; SO_REUSEADDR alone refuses that and still rebinds at once.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const char* host = "127.0.0.1";
  const std::string problem = port == 0 ? "" : bindProblem(host, port);
  port_ = port == 0 ? server_->bind_to_any_port(host) : (problem.empty() && server_->bind_to_port(host, port) ? port : -1);
  if (port_ <= 0) {
    if (error) *error = "cannot listen on " + std::string(host) + ":" + std::to_string(port) + (problem.empty() ? "" : ": " + problem);
    port_ = 0;
    return false;
  }
  listenEnded_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenEnded_ = true;
  });
  // stop() is lost on a server that is not running yet, and the join would then wait for ever.
  while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// A static file as any web server gives it: validators for caches, byte ranges (httplib answers a Range
// request from the provider with 206, or 416 past the end), and nothing outside the root or that is not a file.
void ContentServer::serveFile(const httplib::Request& req, httplib::Response& res) const {
  const std::string& path = req.path;
  const bool unsafe = path.find('\0') != std::string::npos || path.find('\\') != std::string::npos ||
                      ("/" + path + "/").find("/../") != std::string::npos;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(root_) / path.substr(1), ec);
  const std::string text = file.string();
  struct stat info {};
  if (unsafe || ec || text.compare(0, root_.size(), root_) != 0 || (text.size() > root_.size() && text[root_.size()] != '/') ||
      ::stat(text.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  const std::string etag = fmt::format("\"{0:x}-{1:x}\"", static_cast<uint64_t>(info.st_size),
                                       static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                                           static_cast<uint64_t>(info.st_mtim.tv_nsec));
  const std::string modified = httpDate(info.st_mtim.tv_sec);
  res.set_header("ETag", etag);
  res.set_header("Last-Modified", modified);
  res.set_header("Accept-Ranges", "bytes");
  const bool unchanged = req.has_header("If-None-Match")
                             ? (req.get_header_value("If-None-Match") == etag || req.get_header_value("If-None-Match") == "*")
                             : req.has_header("If-Modified-Since") && req.get_header_value("If-Modified-Since") == modified;
  if (unchanged) {
    res.status = 304;
    return;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  if (!req.ranges.empty() && !satisfiable(req.ranges, size)) {
    res.status = 416;
    res.set_header("Content-Range", fmt::format("bytes */{0}", size));
    return;
  }
  auto in = std::make_shared<std::ifstream>(text, std::ios::binary);
  res.set_content_provider(size, contentType(file), [in](size_t offset, size_t length, httplib::DataSink& sink) {
    char buffer[64 * 1024];
    in->clear();
    in->seekg(static_cast<std::streamoff>(offset));
    while (length > 0) {
      const size_t chunk = std::min(length, sizeof buffer);
      if (!in->read(buffer, static_cast<std::streamsize>(chunk))) return false;
      if (!sink.write(buffer, chunk)) return false;
      offset += chunk;
      length -= chunk;
    }
    return true;
  });
}

void ContentServer::stop() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string ContentServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace serve
