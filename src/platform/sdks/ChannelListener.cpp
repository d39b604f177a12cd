/*
 * Binds each channel message name to a virtual slot, so that a derived listener only implements
 * the slots. The constructor registers one handler per message through five small helpers, one for
 * each argument shape. When a message arrives, its handler fills a fresh record from the JSON
 * argument and calls the slot if the record could be read; messages without a record go straight
 * through.
 */
#include "platform/sdks/ChannelListener.h"

#include <rapidjson/document.h>

#include <initializer_list>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/JsonText.h"

namespace sdks {
namespace {

// The text fields of a record sent as a JSON object; false (logged) when it is not one.
bool readRecord(const char* method, const std::string& argument,
                std::initializer_list<std::pair<const char*, std::string*>> fields) {
  rapidjson::Document doc;
  std::string error;
  if (!engine::JsonText::Parse(argument, doc, error) || !doc.IsObject()) {
    // Covers both text that does not parse and valid JSON of another kind, such as [1].
    engine::Debug::LogError("[sdks.ChannelListener] the channel's {0} message is not a JSON object ({1}); it is dropped",
                            method, error.empty() ? "another JSON value" : error);
    return false;
  }
  for (const auto& [key, out] : fields) {
    auto it = doc.FindMember(key);
    // An absent or null field leaves its output untouched, so it stays the empty string the
    // handlers start with.
    if (it == doc.MemberEnd() || it->value.IsNull()) continue;
    if (!it->value.IsString()) {
      engine::Debug::LogError("[sdks.ChannelListener] the channel's {0} message has a {1} that is not a text; it is dropped",
                              method, key);
      // Fields before this one may already be filled in, but the handlers skip the slot on false
      // and the partial record is discarded.
      return false;
    }
    *out = engine::JsonText::String(it->value);
  }
  return true;
}

}  // namespace

ChannelListener::ChannelListener() {
  const auto user = [this](const char* method, void (ChannelListener::*slot)(const ChannelUser&, const std::string&)) {
    // The handler keeps `method` as a bare pointer, so names must outlive the component, as string
    // literals do. Slots are called only when a message arrives, through a member pointer that
    // dispatches to the derived class.
    addMessageHandler(method, [this, slot, method](const std::string& argument) {
      ChannelUser u;
      std::string errMsg;
      if (readRecord(method, argument, {{"uid", &u.uid}, {"userName", &u.userName}, {"token", &u.token}, {"errMsg", &errMsg}}))
        (this->*slot)(u, errMsg);
    });
  };
  const auto error = [this](const char* method, void (ChannelListener::*slot)(const std::string&)) {
    addMessageHandler(method, [this, slot, method](const std::string& argument) {
      std::string errMsg;
      if (readRecord(method, argument, {{"errMsg", &errMsg}})) (this->*slot)(errMsg);
    });
  };
  const auto pay = [this](const char* method, void (ChannelListener::*slot)(const ChannelPayResult&)) {
    addMessageHandler(method, [this, slot, method](const std::string& argument) {
      ChannelPayResult p;
      if (readRecord(method, argument, {{"orderId", &p.orderId}, {"cpOrderId", &p.cpOrderId}, {"extraParam", &p.extraParam}}))
        (this->*slot)(p);
    });
  };
  const auto plain = [this](const char* method, void (ChannelListener::*slot)()) {
    // The argument is ignored, so whatever it holds cannot cause the message to be dropped.
    addMessageHandler(method, [this, slot](const std::string&) { (this->*slot)(); });
  };
  // Hands the argument on unparsed, even if it happens to be JSON.
  const auto text = [this](const char* method, void (ChannelListener::*slot)(const std::string&)) {
    addMessageHandler(method, [this, slot](const std::string& argument) { (this->*slot)(argument); });
  };
  // These strings must match the method names that ChannelSdk::reply sends, letter for letter,
  // including "Privace".
  plain("onInitSuccess", &ChannelListener::onInitSuccess);
  error("onInitFailed", &ChannelListener::onInitFailed);
  user("onLoginSuccess", &ChannelListener::onLoginSuccess);
  user("onSwitchAccountSuccess", &ChannelListener::onSwitchAccountSuccess);
  error("onLoginFailed", &ChannelListener::onLoginFailed);
  plain("onLogoutSuccess", &ChannelListener::onLogoutSuccess);
  text("onSucceed", &ChannelListener::onSucceed);
  text("onFailed", &ChannelListener::onFailed);
  pay("onPaySuccess", &ChannelListener::onPaySuccess);
  pay("onPayFailed", &ChannelListener::onPayFailed);
  pay("onPayCancel", &ChannelListener::onPayCancel);
  plain("onExitSuccess", &ChannelListener::onExitSuccess);
  plain("onPrivaceAgree", &ChannelListener::onPrivaceAgree);
  plain("onPrivaceRefuse", &ChannelListener::onPrivaceRefuse);
}

}  // namespace sdks
