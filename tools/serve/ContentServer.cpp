#include "serve/ContentServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>

namespace serve {

ContentServer::ContentServer(std::string root) : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {}

ContentServer::~ContentServer() { stop(); }

bool ContentServer::start(int port, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root_, ec)) {
    if (error) *error = "not a folder: " + root_;
    return false;
  }
  // The mount point refuses paths that climb out of the root and answers Range requests itself.
  if (!server_->set_mount_point("/", root_)) {
    if (error) *error = "cannot serve " + root_;
    return false;
  }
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
  port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  if (port_ <= 0) {
    if (error) *error = "cannot listen on " + std::string(host) + ":" + std::to_string(port);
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

void ContentServer::stop() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string ContentServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace serve
