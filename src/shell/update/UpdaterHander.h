#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/EnumNames.h"
#include "platform/engine/Task.h"
#include "platform/luavm/Function.h"
#include "shell/update/ComfirmCallback.h"
#include "shell/update/UpdateStage.h"

namespace shell {

// The object through which the update driver talks to the Lua code that shows an update: the driver
// writes the progress figures here, announces each stage through onUpdateStageChanged and asks the
// player through onHandleComfirm. Lua creates it and reads the figures whenever a stage is announced.
// Main thread only.
class UpdaterHander {
 public:
  enum class ComfirmState : int32_t {
    NONE = 0,
    RETRY_DOWNLOAD_FILE = 1,
    DOWNLOAD_WITHOUT_WIFI = 2,
    UPDATE_DOWNLOAD_CONFIRM = 3,
    UNKOWN = 4,
  };
  static constexpr auto kComfirmStateNames = engine::enumNames<ComfirmState>({
      {"NONE", ComfirmState::NONE},
      {"RETRY_DOWNLOAD_FILE", ComfirmState::RETRY_DOWNLOAD_FILE},
      {"DOWNLOAD_WITHOUT_WIFI", ComfirmState::DOWNLOAD_WITHOUT_WIFI},
      {"UPDATE_DOWNLOAD_CONFIRM", ComfirmState::UPDATE_DOWNLOAD_CONFIRM},
      {"UNKOWN", ComfirmState::UNKOWN},
  });
  using StageCallback = luavm::Function<void(UpdateStage)>;
  using ComfirmFunction =
      luavm::Function<void(std::string, std::shared_ptr<ComfirmCallback>, std::shared_ptr<ComfirmCallback>)>;

  static constexpr int32_t MAX_AVERAGE_COUNT = 10;

  StageCallback onUpdateStageChanged;
  ComfirmFunction onHandleComfirm;

  float progress = 0;
  std::string lastInfo;
  // Sums of a run, which may pass 4 GiB; each file's own size is 32-bit, as the checklist keeps it.
  uint64_t totalByte = 0;
  float totalMegabyte = 0;
  uint64_t downloadedByte = 0;
  uint32_t currentDownloadResByte = 0;
  std::string forceUpdateURL;
  std::string downloadSpeedFormat;
  float lastNodeProcess = 0;
  float lastNodeTime = 0;
  float timeThreshold = 0;
  int32_t averageCount = 0;
  // Figures of the download run that Lua may show (read-only for Lua): the seconds still to wait at the
  // present speed (-1 while unknown), and the files installed and to install.
  float secondsRemaining = -1;
  int32_t filesDone = 0;
  int32_t filesTotal = 0;
  // Ring of recent speed samples in megabytes per second, kept across files and runs (read-only for Lua).
  std::array<float, MAX_AVERAGE_COUNT> averageList{};

  // Stores the figures of a report, then announces its stage.
  void HandleProgressUI(UpdateStage stage, float progress, const std::string& info);
  // A frame task that asks one question: one frame later it hands the question to onHandleComfirm, or
  // accepts it at once when Lua set no handler. The answer comes whenever Lua calls one of the callbacks.
  // A state without a name asks nothing and never answers.
  engine::Task HandleComfirm(ComfirmState state, std::function<void()> okCal, std::function<void()> cancelCal);
  // Resets the speed measurement at the start of a file; the samples stay.
  void InitFileDownloadInfo();
  // Drops both callbacks; the figures stay.
  void Clear();

  // "RETRY_DOWNLOAD_FILE" and so on; empty for a state without a name.
  static const char* StateName(ComfirmState state);
};

}  // namespace shell
