#pragma once

#include <cstdint>

#include "platform/engine/EnumNames.h"

namespace shell {

// The stages of a content update as Lua sees them (XUpdater.UpdateStage). The driver reports only some of
// them; the rest belong to the enumeration so that Lua may use them itself.
enum class UpdateStage : int32_t {
  None = 0,
  LocalVersion = 1,
  FetchVersion = 2,
  FetchChecklist = 3,
  CheckChange = 4,
  DownloadRes = 5,
  DownloadApk = 6,
  ExternalRes = 7,
  FetchNews = 8,
  CheckDataIntegrity = 9,
  Finish = 10,
  DiskFull = 11,
  LagNet = 12,
  Unknow = 13,
  ServerMaintantence = 14,
};
inline constexpr auto kUpdateStageNames = engine::enumNames<UpdateStage>({
    {"None", UpdateStage::None},
    {"LocalVersion", UpdateStage::LocalVersion},
    {"FetchVersion", UpdateStage::FetchVersion},
    {"FetchChecklist", UpdateStage::FetchChecklist},
    {"CheckChange", UpdateStage::CheckChange},
    {"DownloadRes", UpdateStage::DownloadRes},
    {"DownloadApk", UpdateStage::DownloadApk},
    {"ExternalRes", UpdateStage::ExternalRes},
    {"FetchNews", UpdateStage::FetchNews},
    {"CheckDataIntegrity", UpdateStage::CheckDataIntegrity},
    {"Finish", UpdateStage::Finish},
    {"DiskFull", UpdateStage::DiskFull},
    {"LagNet", UpdateStage::LagNet},
    {"Unknow", UpdateStage::Unknow},
    {"ServerMaintantence", UpdateStage::ServerMaintantence},
});

}  // namespace shell
