/*
 * Runs nginx as a child process for the tests. The constructor picks a free loopback port, writes
 * a configuration into the server's own folder, spawns nginx and waits until the port accepts
 * connections. If an attempt fails it leaves a message and no process behind, and another port is
 * tried. The process id is stored only once nginx answers, and the destructor relies on it to end
 * and reap the child.
 */
#include "NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace updatetest {
namespace {

// A port that was free a moment ago.
int freePort() {
  // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
  // closed before returning, so another process may take the port. A result of 0 means that no
  // port was obtained.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

std::string readAll(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a missing log only shortens the
  // error message.
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool NginxServer::installed() { return ::access(kBinary, X_OK) == 0; }

NginxServer::NginxServer(const std::string& root) {
  if (!installed()) {
    error_ = std::string(kBinary) + " is not installed";
    return;
  }
  // A port taken between the probe and nginx's bind is retried with another.
  for (int attempt = 0; attempt < 5 && !running(); ++attempt) start(root);
}

NginxServer::~NginxServer() { stop(); }

std::string NginxServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool NginxServer::start(const std::string& root) {
  port_ = freePort();
  const std::string conf = dir_ / "nginx.conf";
  const std::string errorLog = dir_ / "error.log";
  std::filesystem::create_directories(dir_ / "logs");
  {
    // The inner block closes the stream, which flushes the file before nginx reads it.
    std::ofstream out(conf);
    // With no daemon and no master process, the spawned pid is the server itself, so waitpid and
    // the signals in stop() reach it directly.
    out << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << (dir_ / "nginx.pid") << ";\nerror_log " << errorLog << " warn;\n"
        << "events { worker_connections 256; }\n"
        << "http {\n  access_log off;\n  default_type application/octet-stream;\n  sendfile on;\n"
        << "  client_body_temp_path " << (dir_ / "body") << ";\n  proxy_temp_path " << (dir_ / "proxy") << ";\n"
        << "  fastcgi_temp_path " << (dir_ / "fastcgi") << ";\n  uwsgi_temp_path " << (dir_ / "uwsgi") << ";\n"
        << "  scgi_temp_path " << (dir_ / "scgi") << ";\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n    location / { }\n  }\n}\n";
  }
  std::string prefix = dir_.path() + "/";
  std::vector<std::string> args = {"nginx", "-p", prefix, "-c", conf, "-e", errorLog};
  std::vector<char*> argv;
  // These pointers refer into args, which must stay unchanged until the spawn; the list ends with
  // a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, kBinary, nullptr, nullptr, argv.data(), environ) != 0) {
    error_ = "cannot start nginx";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Checked before the port, so an nginx that has already exited is not taken for running
    // because some other process answers there. This call also reaps the child.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      error_ = "nginx exited: " + readAll(errorLog);
      return false;
    }
    if (accepts(port_)) {
      pid_ = pid;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  error_ = "nginx did not start listening: " + readAll(errorLog);
  return false;
}

void NginxServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG keeps this a poll: nginx has about 5 seconds to leave after SIGTERM before it is
    // killed, and either way it is reaped and pid_ reset.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace updatetest
