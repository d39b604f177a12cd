#pragma once

#include <cstdint>
#include <string>

#include "platform/sdks/ChannelRecords.h"

namespace sdks {

// The publishing channel's login-and-payment SDK, as a stand-in: every call is recorded in the EventLog
// (sdk "channel"), and the asynchronous ones answer from the current Scenario as engine messages to the
// listener object, a few frames later. Message names and arguments (JSON records) are listed in
// docs/sdk-scenarios.md. The session token of a login never goes into the event log. Main thread only.
class ChannelSdk {
 public:
  static ChannelSdk& instance();
  // Back to a stand-in that has heard nothing, as a new process has it.
  static void reset();

  // The scene object that receives the results.
  void setListener(std::string objectName);
  const std::string& listener() const { return listener_; }

  void init();
  void showPrivacy();
  void login();
  void logout();
  void pay(const ChannelOrder& order, const ChannelRole& role);
  void createRole(const ChannelRole& role);
  void enterGame(const ChannelRole& role);
  void updateRole(const ChannelRole& role);
  void enterYunKeFuCenter(const ChannelRole& role);
  void share(const ChannelShare& share);
  bool isFunctionSupported(int32_t type);
  void callFunction(int32_t type);
  std::string callFunctionWithResult(int32_t type);
  std::string getConfigValue(const std::string& key);
  bool hasExitDialog();
  void exit();
  // Ends the game, as the channel does once the player confirmed.
  void exitGame();
  void showToolbar(int32_t place);
  void hideToolbar();
  std::string deviceId();
  int32_t channelType();

  // The player switched accounts inside the channel's own interface.
  void switchAccount(const ChannelUser& user, int frames = 2);

  // Message arguments as the listener receives them.
  static std::string userJson(const ChannelUser& user, const std::string& errMsg);
  static std::string errorJson(const std::string& errMsg);
  static std::string payJson(const ChannelPayResult& result);

 private:
  ChannelSdk() = default;
  void reply(const std::string& method, const std::string& argument, int frames);

  std::string listener_;
  int logins_ = 0;
  int orders_ = 0;
};

}  // namespace sdks
