#include "shell/update/UpdaterHander.h"

#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"

namespace shell {

void UpdaterHander::HandleProgressUI(UpdateStage stage, float value, const std::string& info) {
  progress = value;
  lastInfo = info;
  // A copy: Lua may clear or replace the field from inside the call.
  if (StageCallback announce = onUpdateStageChanged) announce(stage);
}

const char* UpdaterHander::StateName(ComfirmState state) {
  // NONE and UNKOWN ask the player nothing. The table's names are literals, so the view ends in a zero.
  if (state == ComfirmState::NONE || state == ComfirmState::UNKOWN) return "";
  return engine::enumName(kComfirmStateNames, state).value_or("").data();
}

engine::Task UpdaterHander::HandleComfirm(ComfirmState state, std::function<void()> okCal,
                                          std::function<void()> cancelCal) {
  const std::string name = StateName(state);
  // NONE and UNKOWN have no name, so neither callback is called for them.
  if (name.empty()) co_return;
  co_await engine::NextFrame{};
  if (!onHandleComfirm) {
    if (okCal) okCal();
    co_return;
  }
  // A copy: the Lua function may replace or clear the field while it runs.
  ComfirmFunction ask = onHandleComfirm;
  ask(name, std::make_shared<ComfirmCallback>(std::move(okCal)), std::make_shared<ComfirmCallback>(std::move(cancelCal)));
}

void UpdaterHander::InitFileDownloadInfo() {
  lastNodeProcess = 0;
  // Time and amount together are the base of the next speed sample, so they are reset together.
  lastNodeTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  timeThreshold = 0.1f;
  averageCount = 0;
  downloadSpeedFormat.clear();
}

void UpdaterHander::Clear() {
  onUpdateStageChanged = {};
  onHandleComfirm = {};
}

}  // namespace shell
