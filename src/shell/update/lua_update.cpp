/*
 * Binds the update code to Lua: the updater, its handler, the gateway adapters and the download
 * helper become Lua classes. Members that fit are bound directly, and the small free functions in
 * the unnamed namespace adapt the rest. Work that takes several frames is started through these
 * adapters and comes back as a task handle for Lua to wait on, while plain reads return at once.
 * Lua functions passed in are wrapped as C++ callbacks, and an absent one stays an empty callback.
 * Apart from the gateway, which lives in a static member of XUpdater, the bindings keep no state
 * of their own.
 */
#include "shell/update/lua_update.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/luavm/Waits.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/update/ComfirmCallback.h"
#include "shell/update/HttpDownloadHelper.h"
#include "shell/update/IGatewayAdapter.h"
#include "shell/update/JsonGatewayAdapter.h"
#include "shell/update/LuaGatewayAdapter.h"
#include "shell/update/StepTask.h"
#include "shell/update/UpdaterHander.h"
#include "shell/update/XUpdater.h"

namespace shell {
namespace {

using Text = std::optional<std::string>;
using Adapter = std::shared_ptr<IGatewayAdapter>;
using Hander = std::shared_ptr<UpdaterHander>;

// Lua waits on frame tasks through their handles, so a task that Lua asks for runs on the shared runner.
engine::TaskHandle makeRequest(const Adapter& self, int32_t timeout) { return CoroutineHelper::Run(self->MakeRequest(timeout)); }
int32_t getIntParam(const Adapter& self, const std::string& key, int32_t defaultValue) {
  return self->GetIntParam(key, defaultValue);
}
// The default and the result are both optional, so "no string" stays distinct from an empty string
// in each direction.
Text getStringParam(const Adapter& self, const std::string& key, Text defaultValue) {
  return self->GetStringParam(key, defaultValue);
}

std::function<void()> callback(luavm::Function<void()> f) {
  // An empty Lua function must become an empty std::function. Wrapped in the lambda it would test
  // as set, and the receiver could no longer tell that no callback was given.
  if (!f) return nullptr;
  // The closure owns the Lua function, so it stays callable after the binding call that passed it
  // has returned.
  return [f = std::move(f)] { f(); };
}

// Keeps the handler alive while its question is asked.
engine::Task askFor(Hander self, UpdaterHander::ComfirmState state, std::function<void()> ok, std::function<void()> cancel) {
  StepTask ask(self->HandleComfirm(state, std::move(ok), std::move(cancel)));
  // The question may already be finished at this point, in which case there is nothing to wait for
  // and the task ends without suspending.
  if (!ask.done()) co_await ask.handle();
}
// Returns as soon as the task is started, so the handler reference may end before the answer
// comes. askFor therefore takes its handler and callbacks by value, which keeps them in the
// coroutine's frame until it ends.
engine::TaskHandle handleComfirm(const Hander& self, UpdaterHander::ComfirmState state, luavm::Function<void()> ok,
                                 luavm::Function<void()> cancel) {
  return CoroutineHelper::Run(askFor(self, state, callback(std::move(ok)), callback(std::move(cancel))));
}
// Copies the whole fixed-size array into a new vector, so changing the result does not touch the
// handler's own samples.
std::vector<float> averageList(const UpdaterHander& self) { return {self.averageList.begin(), self.averageList.end()}; }
// The handler argument is unused; it is there so that the constant can be bound as an instance
// property.
int32_t maxAverageCount(const UpdaterHander&) { return UpdaterHander::MAX_AVERAGE_COUNT; }
float secondsRemaining(const UpdaterHander& self) { return self.secondsRemaining; }
int32_t filesDone(const UpdaterHander& self) { return self.filesDone; }
int32_t filesTotal(const UpdaterHander& self) { return self.filesTotal; }

const Adapter& gateway() { return XUpdater::gateway; }
// Replaces the adapter for the whole updater, since the member is static. The previous adapter is
// released here unless something else still shares it.
void setGateway(Adapter adapter) { XUpdater::gateway = std::move(adapter); }

engine::TaskHandle download(const std::string& downPath, const std::string& savePath, luavm::Function<void(double)> f) {
  HttpDownloadHelper::ProgressCallback progress;
  // Without a Lua function, progress stays empty, so no call into Lua is made for it.
  if (f) progress = [f = std::move(f)](double p) { f(p); };
  return HttpDownloadHelper::Download(downPath, savePath, std::move(progress));
}

}  // namespace

void registerUpdateClasses() {
  // The same Invoke is bound twice, so Lua can write either callback:Invoke() or callback().
  luavm::Class<ComfirmCallback>("ComfirmCallback")
      .method<&ComfirmCallback::Invoke>("Invoke")
      .metamethod<&ComfirmCallback::Invoke>("__call");

  // No constructor is bound for the interface; Lua creates one of the two concrete adapters below,
  // which name this class as their base and so share its members.
  luavm::Class<IGatewayAdapter>("IGatewayAdapter")
      .method<&makeRequest>("MakeRequest")
      .method<&IGatewayAdapter::Success>("Success")
      .property<&IGatewayAdapter::maintenanceTimeStamp>("maintenanceTimeStamp")
      .property<&IGatewayAdapter::gameServerAddress>("gameServerAddress")
      .property<&IGatewayAdapter::minAppVersion>("minAppVersion")
      .property<&IGatewayAdapter::contactUSUrl>("contactUSUrl")
      .property<&IGatewayAdapter::resVersion>("resVersion")
      .property<&IGatewayAdapter::resDownloadRedirectUrl>("resDownloadRedirectUrl")
      .property<&IGatewayAdapter::maintenanceExcludeUDIDS>("maintenanceExcludeUDIDS")
      .method<&IGatewayAdapter::ContainsKey>("ContainsKey")
      .method<&IGatewayAdapter::GetStringListParam>("GetStringListParam")
      .method<&getIntParam>("GetIntParam")
      .method<&getStringParam>("GetStringParam");
  luavm::Class<JsonGatewayAdapter>("JsonGatewayAdapter").base<IGatewayAdapter>().constructor<>();
  luavm::Class<LuaGatewayAdapter>("LuaGatewayAdapter")
      .base<IGatewayAdapter>()
      .constructor<>()
      .property<&LuaGatewayAdapter::hotfix>("hotfix");

  // Properties given as data members refer to the handler's fields themselves. Those given as
  // getter functions, such as averageList and filesDone, have no setter and are for reading.
  // MAX_AVERAGE_COUNT is reachable both from an instance and from the class.
  luavm::Class<UpdaterHander>("UpdaterHander")
      .constructor<>()
      .property<&UpdaterHander::onUpdateStageChanged>("onUpdateStageChanged")
      .property<&UpdaterHander::onHandleComfirm>("onHandleComfirm")
      .property<&UpdaterHander::progress>("progress")
      .property<&UpdaterHander::lastInfo>("lastInfo")
      .property<&UpdaterHander::totalByte>("totalByte")
      .property<&UpdaterHander::totalMegabyte>("totalMegabyte")
      .property<&UpdaterHander::downloadedByte>("downloadedByte")
      .property<&UpdaterHander::currentDownloadResByte>("currentDownloadResByte")
      .property<&UpdaterHander::forceUpdateURL>("forceUpdateURL")
      .property<&UpdaterHander::downloadSpeedFormat>("downloadSpeedFormat")
      .property<&UpdaterHander::lastNodeProcess>("lastNodeProcess")
      .property<&UpdaterHander::lastNodeTime>("lastNodeTime")
      .property<&UpdaterHander::timeThreshold>("timeThreshold")
      .property<&UpdaterHander::averageCount>("averageCount")
      .property<&averageList>("averageList")
      .property<&secondsRemaining>("secondsRemaining")
      .property<&filesDone>("filesDone")
      .property<&filesTotal>("filesTotal")
      .property<&maxAverageCount>("MAX_AVERAGE_COUNT")
      .method<&UpdaterHander::HandleProgressUI>("HandleProgressUI")
      .method<&handleComfirm>("HandleComfirm")
      .method<&UpdaterHander::InitFileDownloadInfo>("InitFileDownloadInfo")
      .method<&UpdaterHander::Clear>("Clear")
      .constant("MAX_AVERAGE_COUNT", UpdaterHander::MAX_AVERAGE_COUNT)
      .enumeration("ComfirmState", UpdaterHander::kComfirmStateNames);

  // StopUpdateOrDownload just calls Clear, so the two names have the same effect. The transfer
  // settings, such as maxConcurrentDownloads and retryBackoffSeconds, are not bound here; a new
  // setting that scripts need must be added to this list.
  luavm::Class<XUpdater>("XUpdater")
      .function<&XUpdater::BeginUpdate>("BeginUpdate")
      .function<&XUpdater::BeginDownloadMods>("BeginDownloadMods")
      .function<&XUpdater::IsModDownloaded>("IsModDownloaded")
      .function<&XUpdater::StopUpdateOrDownload>("StopUpdateOrDownload")
      .function<&XUpdater::Clear>("Clear")
      .staticProperty<&gateway, &setGateway>("gateway")
      .constant("MAX_RETRY_ENTRY_COUNT", XUpdater::MAX_RETRY_ENTRY_COUNT)
      .constant("externalCheckListDependAppVersionPrefKey", XUpdater::externalCheckListDependAppVersionPrefKey)
      .enumeration("UpdateStage", kUpdateStageNames);

  // Download goes through the local wrapper, which turns the Lua progress function into the
  // helper's callback type; StopDownload needs no conversion and is bound directly.
  luavm::Class<HttpDownloadHelper>("HttpDownloadHelper")
      .function<&download>("Download")
      .function<&HttpDownloadHelper::StopDownload>("StopDownload");
}

}  // namespace shell
