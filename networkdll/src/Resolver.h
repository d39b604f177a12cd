#pragma once

#include <sys/socket.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace networkdll {

// The addresses of a host, looked up on a thread of its own so that a slow name server never holds the
// caller. Numeric addresses are parsed at once.
class Resolver {
 public:
  struct Address {
    sockaddr_storage storage{};
    socklen_t size = 0;
  };
  // `family`: AF_UNSPEC, AF_INET or AF_INET6.
  Resolver(const std::string& host, int port, int family);

  // Whether the lookup ended; then addresses() (maybe empty, with error() set) holds its result.
  bool done() const;
  std::vector<Address> addresses() const;
  std::string error() const;

 private:
  struct Job {
    mutable std::mutex mutex;
    bool done = false;
    std::vector<Address> addresses;
    std::string error;
  };
  std::shared_ptr<Job> job_ = std::make_shared<Job>();
};

}  // namespace networkdll
