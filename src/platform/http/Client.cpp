/*
 * Drives all of the client's transfers on one background thread through a curl multi handle.
 * Public calls don't touch running transfers: they queue a Command under the mutex and wake the
 * thread, which applies the batch, lets curl work, reports finished transfers and ends stalled
 * ones. The transfer map therefore needs no lock, as long as only that thread uses it until it has
 * been joined.
 */
#include "platform/http/Client.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/SignalStack.h"

namespace http {
namespace {

// How often running transfers are checked for a stall; also bounds how late a stall is noticed.
constexpr int kStallCheckMilliseconds = 100;
// Without transfers there is no stall to look for, and a new command wakes the poll anyway, so the
// longer wait delays nothing.
constexpr int kIdlePollMilliseconds = 1000;

// curl_global_init once, cleaned up after the client is gone.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

}  // namespace

std::shared_ptr<Client> Client::instance() {
  // Statics are destroyed in the reverse order of their construction. Making curl's globals and the
  // main-thread queue first means the client, and with it its thread that posts to the queue, stops
  // before either goes away.
  static std::shared_ptr<Client> client = [] {
    static CurlGlobal curl;
    engine::MainThread::pending();
    return std::make_shared<Client>();
  }();
  return client;
}

// The thread starts last, once the multi handle is known to exist, because run() uses it at once.
Client::Client() : multi_(curl_multi_init()) {
  if (!multi_) throw std::runtime_error("cannot create the curl multi handle");
  thread_ = engine::startThread([this] { run(); });
}

// The order matters: set the flag, wake the poll, join, and only then touch the transfers from
// this thread. Easy handles leave the multi handle before their transfers are destroyed, and the
// multi handle goes last. Transfers still running are dropped without finish or fail.
Client::~Client() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->easy());
  transfers_.clear();
  commands_.clear();
  curl_multi_cleanup(multi_);
}

// Ids count from 1, which leaves 0 free to mean failure. The transfer is configured on the
// caller's thread, so a bad set-up is answered immediately and never reaches the queue.
uint64_t Client::start(TransferSpec spec, std::shared_ptr<TransferListener> listener, std::string& error) {
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
  }
  auto transfer = std::make_unique<Transfer>(id, std::move(spec), std::move(listener));
  if (!transfer->configure(error)) return 0;
  submit({Command::Kind::Add, id, std::move(transfer), 0});
  return id;
}

void Client::cancel(uint64_t id) { submit({Command::Kind::Cancel, id, nullptr, 0}); }

void Client::delivered(uint64_t id, size_t bytes) { submit({Command::Kind::Delivered, id, nullptr, bytes}); }

// The limit travels in the command's bytes field, and apply() casts it back. Negative counts
// become 0 first, since a cast to size_t would turn them into huge numbers.
void Client::setMaxConnectionsPerHost(long count) {
  submit({Command::Kind::HostLimit, 0, nullptr, static_cast<size_t>(std::max(0L, count))});
}

void Client::submit(Command command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  // Called after the lock is released, so the woken thread need not wait for it. A wakeup that
  // comes before the poll makes the next poll return at once, so the command isn't left waiting.
  curl_multi_wakeup(multi_);
}

void Client::run() {
  std::vector<Command> batch;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Swapping empties the queue in one short step; the commands then run without the lock, so
      // callers can go on submitting.
      batch.swap(commands_);
    }
    for (auto& command : batch) apply(command);
    batch.clear();
    int running = 0;
    curl_multi_perform(multi_, &running);
    collectFinished();
    endStalled();
    int wait = transfers_.empty() ? kIdlePollMilliseconds : kStallCheckMilliseconds;
    curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
  }
}

void Client::apply(Command& command) {
  switch (command.kind) {
    case Command::Kind::Add: {
      CURL* easy = command.transfer->easy();
      if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        // The transfer hasn't entered the map yet; it is destroyed with the batch after reporting
        // its failure.
        command.transfer->fail(Result::TransferError, "Cannot start the transfer");
        return;
      }
      transfers_.emplace(command.id, std::move(command.transfer));
      break;
    }
    case Command::Kind::Cancel:
      remove(command.id);
      break;
    case Command::Kind::HostLimit:
      curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(command.bytes));
      break;
    case Command::Kind::Delivered:
      if (auto it = transfers_.find(command.id); it != transfers_.end()) it->second->delivered(command.bytes);
      break;
  }
}

void Client::remove(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, it->second->easy());
  transfers_.erase(it);
}

void Client::collectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // The result is copied now because curl's message is no longer valid once its handle is
    // removed.
    CURLcode code = message->data.result;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    curl_multi_remove_handle(multi_, easy);
    auto it = transfer ? transfers_.find(transfer->id()) : transfers_.end();
    if (it == transfers_.end()) continue;
    auto owned = std::move(it->second);
    transfers_.erase(it);
    owned->finish(code);
  }
}

// Runs after collectFinished(), so a transfer that has just completed is not reported as stalled.
void Client::endStalled() {
  auto now = Transfer::Clock::now();
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& transfer = *it->second;
    if (!transfer.stalled(now)) {
      ++it;
      continue;
    }
    curl_multi_remove_handle(multi_, transfer.easy());
    transfer.fail(Result::TimedOut,
                  fmt::format("Transfer stalled: no data for {0} seconds", transfer.stallTimeoutSeconds()));
    it = transfers_.erase(it);
  }
}

}  // namespace http
