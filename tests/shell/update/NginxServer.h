#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "support/TempDir.h"

namespace updatetest {

// A real static web server for tests: Debian's nginx serving a folder on a free loopback port, with its
// own configuration, temporary folders and error log in a folder of its own. Stopped when destroyed.
class NginxServer {
 public:
  static constexpr const char* kBinary = "/usr/sbin/nginx";

  explicit NginxServer(const std::string& root);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  static bool installed();
  // Whether it is serving; error() says why not.
  bool running() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;

 private:
  bool start(const std::string& root);
  void stop();

  testsupport::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace updatetest
