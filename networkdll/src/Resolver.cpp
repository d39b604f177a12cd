/*
 * Turns a host and port into socket addresses, at once for numeric hosts and on a detached thread
 * for names. Both ways fill a shared Job, which the owner polls through done() before reading the
 * result.
 */
#include "src/Resolver.h"

#include <netdb.h>

#include <cstring>
#include <thread>

namespace networkdll {
namespace {

std::vector<Resolver::Address> lookup(const std::string& host, int port, int family, int flags, std::string& error) {
  addrinfo hints{};
  hints.ai_family = family;
  // Without a socket type, getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  std::vector<Resolver::Address> found;
  if (status != 0) {
    error = ::gai_strerror(status);
    return found;
  }
  for (addrinfo* a = list; a; a = a->ai_next) {
    Resolver::Address address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.size = a->ai_addrlen;
    found.push_back(address);
  }
  ::freeaddrinfo(list);
  return found;
}

}  // namespace

Resolver::Resolver(const std::string& host, int port, int family) {
  std::string error;
  // AI_NUMERICHOST forbids any name server query, so this call does not wait on the network. Its
  // error is ignored, since failing here only means that the host is probably a name.
  auto numeric = lookup(host, port, family, AI_NUMERICHOST | AI_NUMERICSERV, error);
  if (!numeric.empty()) {
    // No lock is needed, as no other thread knows the job yet.
    job_->addresses = std::move(numeric);
    job_->done = true;
    return;
  }
  // The thread keeps the job alive; a connection given up before the answer just never reads it.
  std::thread([job = job_, host, port, family] {
    std::string why;
    // The slow lookup runs outside the lock; otherwise done() would block its caller. Results and
    // flag are then set under one lock and become visible together.
    auto found = lookup(host, port, family, AI_NUMERICSERV, why);
    std::lock_guard lock(job->mutex);
    job->addresses = std::move(found);
    job->error = std::move(why);
    job->done = true;
  }).detach();
}

bool Resolver::done() const {
  std::lock_guard lock(job_->mutex);
  return job_->done;
}

std::vector<Resolver::Address> Resolver::addresses() const {
  std::lock_guard lock(job_->mutex);
  return job_->addresses;
}

std::string Resolver::error() const {
  std::lock_guard lock(job_->mutex);
  return job_->error;
}

}  // namespace networkdll
