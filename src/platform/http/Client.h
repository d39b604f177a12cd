#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/http/Transfer.h"

namespace http {

// The one background thread that runs curl's multi loop for every transfer of the process. It never
// touches engine objects or Lua; transfers report through their listeners. It stops its thread when the
// process exits; requests hold it weakly, so one that outlives it (in a static) cancels nothing.
class Client {
 public:
  static std::shared_ptr<Client> instance();

  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts a transfer and answers its id, or 0 with `error` set when the transfer cannot be set up.
  uint64_t start(TransferSpec spec, std::shared_ptr<TransferListener> listener, std::string& error);
  // Ends a transfer without a word to its listener; unknown or finished ids are ignored.
  void cancel(uint64_t id);
  // The listener handed on `bytes` of receiver chunks.
  void delivered(uint64_t id, size_t bytes);
  // The most connections open to one host at once (0: no limit). Transfers beyond it wait in the client
  // for a free connection and start as soon as one is, without a word from the main thread.
  void setMaxConnectionsPerHost(long count);

 private:
  struct Command {
    enum class Kind { Add, Cancel, Delivered, HostLimit } kind;
    uint64_t id = 0;
    std::unique_ptr<Transfer> transfer;
    size_t bytes = 0;
  };

  void submit(Command command);
  void run();
  void apply(Command& command);
  void remove(uint64_t id);
  void collectFinished();
  void endStalled();

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<Command> commands_;  // guarded by mutex_
  bool stopping_ = false;           // guarded by mutex_
  uint64_t nextId_ = 1;             // guarded by mutex_
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;  // client thread only
  std::thread thread_;
};

}  // namespace http
