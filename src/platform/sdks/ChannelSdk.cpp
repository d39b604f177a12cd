/*
 * Writes channel SDK calls to the event log and answers them from the current scenario. Calls with
 * a later result pack it as JSON and send it to the listener object by slot name after a delay in
 * frames, while queries return their value at once. setListener() has to come first, because a
 * result with no listener is dropped with a warning. The single instance holds the listener's name
 * and the login and order counts, which reset() starts over.
 */
#include "platform/sdks/ChannelSdk.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <initializer_list>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"
#include "platform/sdks/EventLog.h"
#include "platform/sdks/Reply.h"
#include "platform/sdks/Scenario.h"

namespace sdks {
namespace {

// Names this SDK both in the event log and in scenario lookups, so a scenario has to use the same
// word.
constexpr const char* kSdk = "channel";

// Writes a flat object of string values, with quotes and control characters escaped by the writer.
// It takes pointers to avoid copying, so the strings must live until the call returns.
std::string jsonObject(std::initializer_list<std::pair<const char*, const std::string*>> fields) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  for (const auto& [key, value] : fields) {
    w.Key(key);
    w.String(value->data(), static_cast<rapidjson::SizeType>(value->size()));
  }
  w.EndObject();
  return buffer.GetString();
}

// Gives nine fields, or seventeen with `full`. Payment and the service centre log the short set;
// creating, entering and updating a role log the long one.
EventLog::Args roleArgs(const ChannelRole& r, bool full) {
  EventLog::Args args = {{"gameRoleBalance", r.gameRoleBalance}, {"gameRoleID", r.gameRoleID},
                         {"gameRoleLevel", r.gameRoleLevel},     {"gameRoleName", r.gameRoleName},
                         {"partyName", r.partyName},             {"serverID", r.serverID},
                         {"serverName", r.serverName},           {"vipLevel", r.vipLevel},
                         {"roleCreateTime", r.roleCreateTime}};
  if (full) {
    EventLog::Args more = {{"gameRoleGender", r.gameRoleGender}, {"gameRolePower", r.gameRolePower},
                           {"partyId", r.partyId},               {"professionId", r.professionId},
                           {"profession", r.profession},         {"partyRoleId", r.partyRoleId},
                           {"partyRoleName", r.partyRoleName},   {"friendlist", r.friendlist}};
    args.insert(args.end(), more.begin(), more.end());
  }
  return args;
}

// Nested records go into the event log with a prefix ("role.gameRoleID"), keeping one flat object.
void append(EventLog::Args& to, const std::string& prefix, EventLog::Args from) {
  // `from` is this function's own copy, so its values can be moved out.
  for (auto& [key, value] : from) to.emplace_back(prefix + key, std::move(value));
}

void record(const char* call, EventLog::Args args = {}) { EventLog::instance().record(kSdk, call, std::move(args)); }

}  // namespace

ChannelSdk& ChannelSdk::instance() {
  static ChannelSdk sdk;
  return sdk;
}

// Assigns over the one instance instead of replacing it, so references from instance() stay good.
void ChannelSdk::reset() { instance() = ChannelSdk(); }

// Exists for its initialiser, which registers reset() with the process state during static
// initialisation. Nothing reads the value.
[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("sdks.ChannelSdk", engine::ProcessState::Stage::Platform, &ChannelSdk::reset);

// Carries errMsg even for a success, since the listener's login and account switch slots take the
// user and the message together.
std::string ChannelSdk::userJson(const ChannelUser& user, const std::string& errMsg) {
  return jsonObject({{"uid", &user.uid}, {"userName", &user.userName}, {"token", &user.token}, {"errMsg", &errMsg}});
}

std::string ChannelSdk::errorJson(const std::string& errMsg) { return jsonObject({{"errMsg", &errMsg}}); }

std::string ChannelSdk::payJson(const ChannelPayResult& r) {
  return jsonObject({{"orderId", &r.orderId}, {"cpOrderId", &r.cpOrderId}, {"extraParam", &r.extraParam}});
}

void ChannelSdk::setListener(std::string objectName) {
  listener_ = std::move(objectName);
  // Logs the member, because the parameter has been moved from by now.
  record("setListener", {{"object", listener_}});
}

// Results for the listener pass through here, and `method` must be the name of one of its slots.
// The listener is checked now, not when the delay ends, so registering one later does not bring
// back a dropped result.
void ChannelSdk::reply(const std::string& method, const std::string& argument, int frames) {
  if (listener_.empty()) {
    engine::Debug::LogWarning("[sdks.ChannelSdk] no listener is registered; {0} is not sent", method);
    return;
  }
  replyAfterFrames(listener_, method, argument, frames);
}

void ChannelSdk::init() {
  record("init");
  // The second argument of value() below is the text used when the scenario's answer has no such
  // field.
  const Scenario::Answer a = Scenario::current().next(kSdk, "init");
  if (a.succeeded()) reply("onInitSuccess", "", a.delay);
  else reply("onInitFailed", errorJson(a.value("errMsg", "init failed")), a.delay);
}

void ChannelSdk::showPrivacy() {
  record("showPrivacy");
  Scenario::Answer a = Scenario::current().next(kSdk, "privacy");
  // Only "refuse" refuses; any other result, a failure included, counts as agreement. Scenarios
  // know this call as "privacy", the log as "showPrivacy".
  reply(a.result == "refuse" ? "onPrivaceRefuse" : "onPrivaceAgree", "", a.delay);
}

void ChannelSdk::login() {
  record("login");
  const Scenario::Answer a = Scenario::current().next(kSdk, "login");
  // A failed login leaves before the count goes up, so only successful logins are numbered.
  if (!a.succeeded()) {
    reply("onLoginFailed", errorJson(a.value("errMsg", "login failed")), a.delay);
    return;
  }
  // Raised before the token is built, so each successful login gets a different token unless the
  // scenario sets one.
  ++logins_;
  ChannelUser user{a.value("uid", "10001"), a.value("userName", "player10001"),
                   a.value("token", "stand-in-token-" + std::to_string(logins_))};
  reply("onLoginSuccess", userJson(user, a.value("errMsg")), a.delay);
}

// The caller supplies the account and the delay here, not the scenario. The token goes to the
// listener but not into the log.
void ChannelSdk::switchAccount(const ChannelUser& user, int frames) {
  record("switchAccount", {{"uid", user.uid}, {"userName", user.userName}});
  reply("onSwitchAccountSuccess", userJson(user, ""), frames);
}

// Logging out cannot fail: only the delay of the scenario's answer is used.
void ChannelSdk::logout() {
  record("logout");
  reply("onLogoutSuccess", "", Scenario::current().next(kSdk, "logout").delay);
}

// Logs the order and the basic role fields as one record, then sends one of three results, all
// with the same JSON layout.
void ChannelSdk::pay(const ChannelOrder& o, const ChannelRole& role) {
  EventLog::Args args = {{"goodsID", o.goodsID},         {"goodsName", o.goodsName},     {"goodsDesc", o.goodsDesc},
                         {"quantifier", o.quantifier},   {"extrasParams", o.extrasParams}, {"count", int64_t{o.count}},
                         {"amount", o.amount},           {"price", o.price},             {"callbackUrl", o.callbackUrl},
                         {"cpOrderID", o.cpOrderID}};
  append(args, "role.", roleArgs(role, false));
  record("pay", std::move(args));
  const Scenario::Answer a = Scenario::current().next(kSdk, "pay");
  // Failed and cancelled orders take a number too, so if order-2 is cancelled the next is still
  // order-3.
  ++orders_;
  // The order's own id and extra parameters come back unless the scenario overrides them, so the
  // game can match the result to its order.
  ChannelPayResult result{a.value("orderId", "order-" + std::to_string(orders_)), a.value("cpOrderId", o.cpOrderID),
                          a.value("extraParam", o.extrasParams)};
  // Any result other than "failure" or "cancel" is treated as paid.
  const char* method = a.result == "failure" ? "onPayFailed" : a.result == "cancel" ? "onPayCancel" : "onPaySuccess";
  reply(method, payJson(result), a.delay);
}

void ChannelSdk::createRole(const ChannelRole& role) { record("createRole", roleArgs(role, true)); }
void ChannelSdk::enterGame(const ChannelRole& role) { record("enterGame", roleArgs(role, true)); }
void ChannelSdk::updateRole(const ChannelRole& role) { record("updateRole", roleArgs(role, true)); }
void ChannelSdk::enterYunKeFuCenter(const ChannelRole& role) { record("enterYunKeFuCenter", roleArgs(role, false)); }

// Logged only; no result is sent to the listener.
void ChannelSdk::share(const ChannelShare& s) {
  record("share", {{"title", s.title},
                   {"content", s.content},
                   {"imgPath", s.imgPath},
                   {"imgUrl", s.imgUrl},
                   {"url", s.url},
                   {"type", s.type},
                   {"shareTo", s.shareTo},
                   {"extenal", s.extenal}});
}

bool ChannelSdk::isFunctionSupported(int32_t type) {
  record("isFunctionSupported", {{"type", int64_t{type}}});
  // The type goes along as text, as the key does in getConfigValue(), and the answer is returned
  // at once instead of through the listener.
  return Scenario::current().next(kSdk, "isFunctionSupported", std::to_string(type)).succeeded();
}

void ChannelSdk::callFunction(int32_t type) { record("callFunction", {{"type", int64_t{type}}}); }

std::string ChannelSdk::callFunctionWithResult(int32_t type) {
  record("callFunctionWithResult", {{"type", int64_t{type}}});
  return Scenario::current().next(kSdk, "callFunctionWithResult", std::to_string(type)).value("value");
}

std::string ChannelSdk::getConfigValue(const std::string& key) {
  record("getConfigValue", {{"key", key}});
  return Scenario::current().next(kSdk, "getConfigValue", key).value("value");
}

bool ChannelSdk::hasExitDialog() {
  record("hasExitDialog");
  return Scenario::current().next(kSdk, "hasExitDialog").succeeded();
}

// Only tells the listener that leaving was confirmed; the application quits in exitGame().
void ChannelSdk::exit() {
  record("exit");
  reply("onExitSuccess", "", Scenario::current().next(kSdk, "exit").delay);
}

void ChannelSdk::exitGame() {
  record("exitGame");
  engine::Application::Quit();
}

void ChannelSdk::showToolbar(int32_t place) { record("showToolbar", {{"place", int64_t{place}}}); }
void ChannelSdk::hideToolbar() { record("hideToolbar"); }

std::string ChannelSdk::deviceId() {
  record("deviceId");
  return Scenario::current().next(kSdk, "deviceId").value("value", "stand-in-device");
}

int32_t ChannelSdk::channelType() {
  record("channelType");
  const std::string text = Scenario::current().next(kSdk, "channelType").value("value", "0");
  // std::stoi throws both for text that does not start with a number and for one too large for an
  // int, and either gives 0. Trailing text is ignored, so "12abc" gives 12.
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    engine::Debug::LogError("[sdks.ChannelSdk] the scenario's channelType \"{0}\" is not a number; 0 is used", text);
    return 0;
  }
}

}  // namespace sdks
