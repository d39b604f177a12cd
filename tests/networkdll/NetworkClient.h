/*
 * Wraps the C functions of networkdll.h for tests: the constructor registers a static callback,
 * update() runs one step of the library, and what the callback receives is appended to an event
 * list. Waiting is polling: waitFor and waitForMessage hand a condition to pumpUntil, which keeps
 * updating until it holds or time runs out. The list and the update flag are static, so clients
 * share them and a new client empties the list.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "networkdll.h"

namespace testsupport {

// Drives the library as a game does: events collected from the callback, updates in a loop.
class NetworkClient {
 public:
  struct Event {
    std::string msg;
    int32_t code;
    bool isReconnect;
    // Copy of the update flag at the moment of the callback; false means the event arrived while
    // no update() was running.
    bool insideUpdate;
  };

  NetworkClient() {
    events().clear();
    SetNetworkCallback(&NetworkClient::onEvent);
  }
  ~NetworkClient() { CConnectionMgr_closeConnection(); }

  static std::vector<Event>& events() {
    static std::vector<Event> list;
    return list;
  }
  static void* msg() { return NetMsg_getInstance(); }

  void update(double dt = 0) {
    updating() = true;
    CConnectionMgr_updateNetMsg(dt);
    updating() = false;
  }
  // Updates until `done` holds or `seconds` of wall-clock time passed; whether it held.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10, double dt = 0.01) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      // The condition is tested before the clock, so one that already holds returns true without
      // any update, even with seconds = 0.
      if (std::chrono::steady_clock::now() > end) return false;
      update(dt);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  bool connect(const std::string& host, int port, bool tls = false, int type = NETWORKDLL_ANY_FAMILY,
               int timeoutMs = 5000) {
    return CConnectionMgr_connectToServer(host.c_str(), port, tls, type, timeoutMs) != 0;
  }
  // The first event after `from` with `code`, or nullptr.
  const Event* find(int32_t code, size_t from = 0) const {
    // The search includes index `from`, so events().size() taken before an action skips what came
    // earlier. The returned pointer goes into the vector and may dangle once another event is
    // appended.
    for (size_t i = from; i < events().size(); ++i)
      if (events()[i].code == code) return &events()[i];
    return nullptr;
  }
  bool waitFor(int32_t code, double seconds = 10, size_t from = 0) {
    return pumpUntil([&] { return find(code, from) != nullptr; }, seconds);
  }
  bool waitForMessage(double seconds = 10) {
    return pumpUntil([] { return CConnectionMgr_hasPendingMsg() != 0; }, seconds);
  }
  std::string describe() const {
    std::string text;
    for (const auto& e : events()) text += std::to_string(e.code) + ": " + e.msg + "\n";
    return text;
  }

 private:
  static bool& updating() {
    static bool flag = false;
    return flag;
  }
  static void onEvent(const char* msg, int32_t code, networkdll_bool isReconnect) {
    events().push_back({msg, code, isReconnect != 0, updating()});
  }
};

}  // namespace testsupport
