/*
 * Bridges Lua and the channel SDK in both directions. Calls from Lua are turned into SDK requests,
 * with table arguments read through LuaRecordReader; answers come back later through the on...
 * methods, which update the remembered user or the initialised flag and then call a Lua handler
 * table. Two tables are kept: a lasting one from DoSDKInit for events of every kind, and one from
 * LoginIn that serves a single login result. Both, like the user and the flag, are static, so they
 * belong to the process and not to one component.
 */
#include "shell/sdk/QuickSDKAPI.h"

#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ProcessState.h"
#include "platform/sdks/ChannelSdk.h"
#include "platform/sdks/Reply.h"
#include "shell/sdk/LuaHandler.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

luavm::Table QuickSDKAPI::_sdkEventHander;
luavm::Table QuickSDKAPI::_loginEventHander;
std::optional<sdks::ChannelUser> QuickSDKAPI::_loginedUser;
bool QuickSDKAPI::_inited = false;

// What the class keeps for the whole process, back to its first state.
void QuickSDKAPI::reset() {
  _sdkEventHander = {};
  _loginEventHander = {};
  _loginedUser.reset();
  _inited = false;
}
namespace {
// Only the side effect of the initialiser matters: it enters reset in the process-state registry
// while static objects are being set up, before any wrapper exists.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdk.QuickSDKAPI", engine::ProcessState::Stage::Shell, &QuickSDKAPI::reset);
}  // namespace

namespace {

constexpr const char* kOwner = "QuickSDKAPI";
constexpr int32_t kFunctionBBS = 101;
constexpr int32_t kFunctionUserCenter = 102;
constexpr int32_t kFunctionRealName = 105;
constexpr int32_t kFunctionCustomer = 108;
constexpr int32_t kFunctionGoodsInfo = 109;
constexpr int32_t kToolbarBottomLeft = 5;

sdks::ChannelSdk& sdk() { return sdks::ChannelSdk::instance(); }

// The line carries the id, name and message but not the user's token.
std::string userLine(const sdks::ChannelUser& user, const std::string& errMsg) {
  return "uid: " + user.uid + " ,username: " + user.userName + ", msg: " + errMsg;
}

std::string payLine(const sdks::ChannelPayResult& r) {
  return "orderId: " + r.orderId + ", cpOrderId: " + r.cpOrderId + " ,extraParam" + r.extraParam;
}

}  // namespace

void QuickSDKAPI::showLog(const std::string& title, const std::string& message) {
  engine::Debug::Log("[QuickSDKAPI] title: " + title + ", message: " + message);
}

// Registered on waking rather than at Start: Lua may call DoSDKInit in the frame that made the wrapper,
// before it starts, and the answer must find its listener.
void QuickSDKAPI::Awake() {
  // The SDK's Android side answers by engine message to this object, so results arrive on the main thread.
  sdk().setListener(gameObject()->name());
}

void QuickSDKAPI::Start() { showLog("Start", ""); }

// The table is stored before the SDK is asked, so an answer finds the new handlers. Once an
// initialisation has succeeded, a further call only swaps the table: no request goes out and no
// new OnInitSuccess follows from it.
void QuickSDKAPI::DoSDKInit(luavm::Table eventHander) {
  showLog("DoSDKInit", "");
  _sdkEventHander = std::move(eventHander);
  if (!_inited) Init();
}

void QuickSDKAPI::Init() { sdk().init(); }
// Asks the SDK again whatever _inited says, which DoSDKInit would not do after a success. The
// answer goes to the table already stored.
void QuickSDKAPI::ReInit() { sdk().init(); }
void QuickSDKAPI::ShowPrivace() { sdk().showPrivacy(); }

// The newest table replaces one still waiting, so if LoginIn is called twice before a result, only
// the second table hears of it.
void QuickSDKAPI::LoginIn(luavm::Table hander) {
  showLog("LoginIn", "");
  _loginEventHander = std::move(hander);
  sdk().login();
}

// The user stays remembered until onLogoutSuccess arrives, so GetUserId still answers in between.
void QuickSDKAPI::LoginOut() {
  showLog("LoginOut", "");
  sdk().logout();
}

// Forgets the user on this side only; the channel is not asked to log out.
void QuickSDKAPI::CleanLoginedUser() {
  showLog("CleanLoginedUser", "");
  _loginedUser.reset();
}

// Unlike reset, this keeps _inited and the user. After a game restart the SDK is still
// initialised, so the next DoSDKInit just supplies the new Lua run's table.
void QuickSDKAPI::Clear() {
  showLog("Clear", "");
  _sdkEventHander = {};
  _loginEventHander = {};
}

// With no user this is nullopt, not an empty text, so a caller can tell "nobody is logged in" from
// an empty id.
std::optional<std::string> QuickSDKAPI::GetUserId() {
  return _loginedUser ? std::optional(_loginedUser->uid) : std::nullopt;
}

std::optional<std::string> QuickSDKAPI::GetUserName() {
  return _loginedUser ? std::optional(_loginedUser->userName) : std::nullopt;
}

std::optional<std::string> QuickSDKAPI::GetCurrentToken() {
  return _loginedUser ? std::optional(_loginedUser->token) : std::nullopt;
}

int32_t QuickSDKAPI::GetLoginType() { return code(LoginType::QuickSDK); }

// Every field is read as a text, so a level given as the number 10 arrives as "10". Without `full`
// the last eight fields are not read at all: they stay empty, and a wrong type in one of them
// cannot fail the reader.
sdks::ChannelRole QuickSDKAPI::ReadRole(const LuaRecordReader& in, bool full) {
  sdks::ChannelRole r;
  r.gameRoleBalance = in.text("gameRoleBalance");
  r.gameRoleID = in.text("gameRoleID");
  r.gameRoleLevel = in.text("gameRoleLevel");
  r.gameRoleName = in.text("gameRoleName");
  r.partyName = in.text("partyName");
  r.serverID = in.text("serverID");
  r.serverName = in.text("serverName");
  r.vipLevel = in.text("vipLevel");
  r.roleCreateTime = in.text("roleCreateTime");
  if (full) {
    r.gameRoleGender = in.text("gameRoleGender");
    r.gameRolePower = in.text("gameRolePower");
    r.partyId = in.text("partyId");
    r.professionId = in.text("professionId");
    r.profession = in.text("profession");
    r.partyRoleId = in.text("partyRoleId");
    r.partyRoleName = in.text("partyRoleName");
    r.friendlist = in.text("friendlist");
  }
  return r;
}

// The count and the amount must be whole numbers: a count of 1.5 reads as 0 and fails the reader,
// whereas a missing count reads as 0 without failing it. The price may have a fraction.
sdks::ChannelOrder QuickSDKAPI::ReadOrder(const LuaRecordReader& in) {
  sdks::ChannelOrder o;
  o.goodsID = in.text("goodsID");
  o.goodsName = in.text("goodsName");
  o.goodsDesc = in.text("goodsDesc");
  o.quantifier = in.text("quantifier");
  o.extrasParams = in.text("extrasParams");
  o.count = in.int32("count");
  o.amount = in.int32("amount");
  o.price = in.float32("price");
  o.callbackUrl = in.text("callbackUrl");
  o.cpOrderID = in.text("cpOrderID");
  return o;
}

sdks::ChannelShare QuickSDKAPI::ReadShare(const LuaRecordReader& in) {
  sdks::ChannelShare s;
  s.title = in.text("title");
  s.content = in.text("content");
  s.imgPath = in.text("imgPath");
  s.imgUrl = in.text("imgUrl");
  s.url = in.text("url");
  s.type = in.text("type");
  s.shareTo = in.text("shareTo");
  s.extenal = in.text("extenal");
  return s;
}

void QuickSDKAPI::DoPay(luavm::Table parms) {
  showLog("DoPay", "");
  // One reader serves both records, so a single failed() covers order and role together. It has to
  // be asked after both reads, since the flag is raised only as fields are read.
  const LuaRecordReader in(parms, "QuickSDKAPI.DoPay");
  sdks::ChannelOrder order = ReadOrder(in);
  sdks::ChannelRole role = ReadRole(in, false);
  if (!in.failed()) {
    sdk().pay(order, role);
    return;
  }
  // A blanked field would charge for something else: the order stays here, and Lua hears of a failed
  // payment the way the channel reports one, on a later frame.
  engine::Debug::LogError("[QuickSDKAPI.DoPay] the order cannot be read; it is not sent");
  // The order id is empty because the channel never saw this order. The other two values are
  // whatever could be read, so Lua can still match the failure to its own order; with no table
  // given they are empty too.
  sdks::replyAfterFrames(gameObject() ? gameObject()->name() : kObjectName, "onPayFailed",
                         sdks::ChannelSdk::payJson({"", order.cpOrderID, order.extrasParams}), 1);
}

// The temporary reader lasts until the whole call ends, so its reference to `parms` holds
// throughout. Its failed() is not consulted here: an unreadable field is logged and sent empty,
// where DoPay would hold the request back.
void QuickSDKAPI::DoEnterYunKeFuCenter(luavm::Table parms) {
  sdk().enterYunKeFuCenter(ReadRole(LuaRecordReader(parms, "QuickSDKAPI.DoEnterYunKeFuCenter"), false));
}

void QuickSDKAPI::DoCallSDKShare(luavm::Table parms) {
  sdk().share(ReadShare(LuaRecordReader(parms, "QuickSDKAPI.DoCallSDKShare")));
}

void QuickSDKAPI::OnCreatRole(luavm::Table parms) {
  sdk().createRole(ReadRole(LuaRecordReader(parms, "QuickSDKAPI.OnCreatRole"), true));
}

// The real-name function is called first, and the role is reported whatever comes of it.
void QuickSDKAPI::OnEnterGame(luavm::Table parms) {
  sdk().callFunction(kFunctionRealName);
  sdk().enterGame(ReadRole(LuaRecordReader(parms, "QuickSDKAPI.OnEnterGame"), true));
}

void QuickSDKAPI::OnUpdateRoleInfo(luavm::Table parms) {
  sdk().updateRole(ReadRole(LuaRecordReader(parms, "QuickSDKAPI.OnUpdateRoleInfo"), true));
}

bool QuickSDKAPI::IsFuctionSupport(int32_t type) {
  const bool supported = sdk().isFunctionSupported(type);
  showLog("fuctionSupport", supported ? "yes" : "no");
  return supported;
}

void QuickSDKAPI::CallFunction(int32_t type) { sdk().callFunction(type); }
std::string QuickSDKAPI::CallFunctionWithResult(int32_t type) { return sdk().callFunctionWithResult(type); }
void QuickSDKAPI::EnterUserCenter() { sdk().callFunction(kFunctionUserCenter); }
void QuickSDKAPI::EnterBBS() { sdk().callFunction(kFunctionBBS); }
void QuickSDKAPI::EnterCustomer() { sdk().callFunction(kFunctionCustomer); }

std::string QuickSDKAPI::GetConfigValue(const std::string& key) {
  std::string value = sdk().getConfigValue(key);
  showLog("onGetConfigValue", key + ": " + value);
  return value;
}

bool QuickSDKAPI::IsChannelHasExitDialog() { return sdk().hasExitDialog(); }
void QuickSDKAPI::DoExit() { sdk().exit(); }
void QuickSDKAPI::DoExitGame() { sdk().exitGame(); }
void QuickSDKAPI::ShowToolbar() { sdk().showToolbar(kToolbarBottomLeft); }
void QuickSDKAPI::HideToolbar() { sdk().hideToolbar(); }

// A request to the channel in spite of its name, which resembles those of the answers below.
void QuickSDKAPI::onGetGoodsInfos() {
  showLog("onGetGoodsInfos", "onGetGoodsInfos 方法已被调用");
  sdk().callFunction(kFunctionGoodsInfo);
}

std::string QuickSDKAPI::GetDeviceId() {
  std::string id = sdk().deviceId();
  showLog("deviceId", id);
  return id;
}

int32_t QuickSDKAPI::GetChannelType() {
  const int32_t type = sdk().channelType();
  showLog("channelType", std::to_string(type));
  return type;
}

// The flag is set before Lua is called, so a DoSDKInit made from inside the handler does not
// initialise the SDK a second time.
void QuickSDKAPI::onInitSuccess() {
  showLog("onInitSuccess", "");
  _inited = true;
  LuaHandler::call(_sdkEventHander, kOwner, "OnInitSuccess");
}

// _inited stays false, so a later DoSDKInit sends the request again.
void QuickSDKAPI::onInitFailed(const std::string& errMsg) {
  showLog("onInitFailed", "msg: " + errMsg);
  LuaHandler::call(_sdkEventHander, kOwner, "OnInitFailed", errMsg);
}

// The user is stored first, so that a handler asking for the id or token already gets the new one.
void QuickSDKAPI::onLoginSuccess(const sdks::ChannelUser& user, const std::string& errMsg) {
  _loginedUser = user;
  showLog("onLoginSuccess", userLine(user, errMsg));
  // Forgotten before the call, so that a second result cannot reach it.
  const luavm::Table login = std::exchange(_loginEventHander, {});
  LuaHandler::call(login, kOwner, "OnLoginSuccess");
  // The lasting table hears of the login as well, after the login table. One table given to both
  // DoSDKInit and LoginIn would therefore be called twice.
  LuaHandler::call(_sdkEventHander, kOwner, "OnLoginSuccess");
}

// A switch of account is not the answer to a LoginIn: a waiting login table is neither called nor
// dropped.
void QuickSDKAPI::onSwitchAccountSuccess(const sdks::ChannelUser& user, const std::string& errMsg) {
  _loginedUser = user;
  showLog("onSwitchAccountSuccess", userLine(user, errMsg));
  LuaHandler::call(_sdkEventHander, kOwner, "OnSwitchAccountSuccess");
}

// A failed attempt also forgets a user remembered from an earlier login. Here the lasting table is
// called first and is the one given the message; the login table learns only that it failed.
void QuickSDKAPI::onLoginFailed(const std::string& errMsg) {
  _loginedUser.reset();
  showLog("onLoginFailed", "msg: " + errMsg);
  LuaHandler::call(_sdkEventHander, kOwner, "OnLoginFailed", errMsg);
  const luavm::Table login = std::exchange(_loginEventHander, {});
  LuaHandler::call(login, kOwner, "OnLoginFailed");
}

void QuickSDKAPI::onLogoutSuccess() {
  _loginedUser.reset();
  // Both log lines state an absence: "True" means there is no usable table, or no such function in
  // it. The function is looked up only when the table is live.
  const bool noTable = !_sdkEventHander || !_sdkEventHander.live();
  showLog("onLogoutSuccess", noTable ? "True" : "False");
  if (!noTable) showLog("onLogoutSuccessFunc", _sdkEventHander.hasFunction("OnLogoutSuccess") ? "False" : "True");
  LuaHandler::call(_sdkEventHander, kOwner, "OnLogoutSuccess");
}

void QuickSDKAPI::onSucceed(const std::string& infos) {
  showLog("onSucceed", infos);
  LuaHandler::call(_sdkEventHander, kOwner, "OnSucceed", infos);
}

void QuickSDKAPI::onFailed(const std::string& message) {
  showLog("onFailed", "msg: " + message);
  LuaHandler::call(_sdkEventHander, kOwner, "OnFailed", message);
}

// The three texts reach Lua in a fixed order: the channel's order id, the game's own order id,
// then the extra parameter. Failure and cancellation use the same order.
void QuickSDKAPI::onPaySuccess(const sdks::ChannelPayResult& r) {
  showLog("onPaySuccess", payLine(r));
  LuaHandler::call(_sdkEventHander, kOwner, "OnPaySuccess", r.orderId, r.cpOrderId, r.extraParam);
}

// Orders that DoPay refused to send are reported under this name too, recognisable by their empty
// channel order id.
void QuickSDKAPI::onPayFailed(const sdks::ChannelPayResult& r) {
  showLog("onPayFailed", payLine(r));
  LuaHandler::call(_sdkEventHander, kOwner, "OnPayFailed", r.orderId, r.cpOrderId, r.extraParam);
}

// Lua is told of a cancelled payment through its own function, so a handler table with only
// OnPayFailed hears nothing of it.
void QuickSDKAPI::onPayCancel(const sdks::ChannelPayResult& r) {
  showLog("onPayCancel", payLine(r));
  LuaHandler::call(_sdkEventHander, kOwner, "OnPayCancel", r.orderId, r.cpOrderId, r.extraParam);
}

// Only passes the news on; nothing is shut down here, so what follows is up to the Lua handler.
void QuickSDKAPI::onExitSuccess() {
  showLog("onExitSuccess", "");
  LuaHandler::call(_sdkEventHander, kOwner, "OnExitSuccess");
}

void QuickSDKAPI::onPrivaceAgree() { LuaHandler::call(_sdkEventHander, kOwner, "OnPrivaceAgree"); }

void QuickSDKAPI::onPrivaceRefuse() {
  showLog("onPrivaceRefuse", "onPrivaceRefuse");
  LuaHandler::call(_sdkEventHander, kOwner, "OnPrivaceRefuse");
}

}  // namespace shell
