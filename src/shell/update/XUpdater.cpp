#include "shell/update/XUpdater.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"
#include "platform/http/Request.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/GKit.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/JsonGatewayAdapter.h"
#include "shell/update/StepTask.h"
#include "shell/update/WebDownloader.h"

namespace shell {
namespace {

using Location = XChecklist::Location;

// The download size above which the player is asked before using a mobile network.
constexpr float kMobileDownloadQuestionMegabytes = 20;

float fraction(uint32_t done, uint32_t total) { return total == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(total); }

float realtime() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

bool onLocalAreaNetwork() {
  return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// ---- Lua-facing operations ----

void XUpdater::BeginUpdate(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout, bool verifyLocalChecklist) {
  Clear();
  if (!hander) {
    engine::Debug::LogError("[XUpdater.BeginUpdate] no UpdaterHander given");
    return;
  }
  _updaterHander = std::move(hander);
  _httpTimeout = httpTimeout;
  gateway = std::make_shared<JsonGatewayAdapter>();
  const uint64_t run = _runCount;
  engine::TaskHandle task = CoroutineHelper::Run(_DoUpdate(verifyLocalChecklist));
  // The task ran up to its first wait already; a Clear from a report in that time stops it now.
  if (run != _runCount) CoroutineHelper::StopCoroutine(task);
  else _currentCorutine = task;
}

void XUpdater::BeginDownloadMods(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout,
                                 std::vector<std::string> bundles) {
  Clear();
  if (!hander) {
    engine::Debug::LogError("[XUpdater.BeginDownloadMods] no UpdaterHander given");
    return;
  }
  _updaterHander = std::move(hander);
  _httpTimeout = httpTimeout;
  const uint64_t run = _runCount;
  engine::TaskHandle task = CoroutineHelper::Run(_DoDwonloadMods(std::move(bundles)));
  if (run != _runCount) CoroutineHelper::StopCoroutine(task);
  else _currentCorutine = task;
}

bool XUpdater::IsModDownloaded(const std::string& bundleName) {
  const auto& current = XLoader::CurrentCheckList;
  if (!current) return true;
  auto bundle = current->GetPack(bundleName);
  if (!bundle) {
    engine::Debug::LogError("check bundle not in manifest :" + bundleName);
    return true;
  }
  return bundle->location != Location::Undownload;
}

void XUpdater::Clear() {
  ++_runCount;
  if (auto hander = std::move(_updaterHander)) hander->Clear();
  _updaterHander.reset();
  if (_currentCorutine.valid()) {
    engine::TaskHandle task = std::move(_currentCorutine);
    _currentCorutine = {};
    CoroutineHelper::StopCoroutine(task);
  }
  _has_error = false;
}

// ---- reports and addresses ----

void XUpdater::_Report(UpdateStage stage, float progress, const std::string& info) {
  if (_updaterHander) _updaterHander->HandleProgressUI(stage, progress, info);
}

void XUpdater::_PostError(UpdateStage stage) {
  if (_has_error) return;
  _has_error = true;
  _Report(stage, 1, "");
}

void XUpdater::_Unexpected(const char* step, const std::exception& e) {
  engine::Debug::LogException(fmt::format("[XUpdater.{0}] {1}", step, e.what()));
  _PostError(UpdateStage::LagNet);
}

std::string XUpdater::_resourceRoot() {
  if (!gateway) {
    engine::Debug::LogError("gateway is null!");
    return MyAppInfo::resUrl();
  }
  auto redirect = gateway->resDownloadRedirectUrl();
  return redirect && !redirect->empty() ? *redirect : MyAppInfo::resUrl();
}

std::string XUpdater::_ContentUrl(const XChecklist::File& file) {
  const bool bundle = file.Type() == XChecklist::RecordType::Bundle;
  return fmt::format("{0}{1}/{2}.{3}", _resourceRoot(), bundle ? Defines::BundleFolderName : Defines::LuaScriptFolderName,
                     file.name, file.checksum);
}

std::string XUpdater::_GetResPersistentPath(const XChecklist::File& file) {
  if (!file.HasSafeFileName()) throw std::runtime_error(fmt::format("refused the file name \"{0}\"", file.name));
  const std::string folder = file.ExternalFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::runtime_error(fmt::format("cannot create {0}: {1}", folder, ec.message()));
  return engine::files::join(folder, file.FullName());
}

std::string XUpdater::_InstalledChecklistPath() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::ChecklistFileName);
}

float XUpdater::_CalDownloadAverage(int32_t currentCount, int32_t maxCount,
                                    std::array<float, UpdaterHander::MAX_AVERAGE_COUNT>& averageList,
                                    float currentSpeed) {
  maxCount = std::clamp<int32_t>(maxCount, 1, UpdaterHander::MAX_AVERAGE_COUNT);
  averageList[static_cast<size_t>(std::abs(currentCount % maxCount))] = currentSpeed;
  float sum = 0;
  for (int32_t i = 0; i < maxCount; ++i) sum += averageList[static_cast<size_t>(i)];
  return sum / static_cast<float>(maxCount);
}

// ---- the update ----

engine::Task XUpdater::_DoUpdate(bool verifyLocalChecklist) {
  try {
    {
      StepTask local(_FetchlocalChecklist(verifyLocalChecklist));
      if (!local.done()) co_await local.handle();
    }
    if (_has_error) co_return;
    {
      StepTask remote(_FetchRemoteGateway());
      if (!remote.done()) co_await remote.handle();
    }
    if (_has_error) co_return;

    auto gw = gateway;
    if (!gw) throw std::runtime_error("gateway is null!");
    const std::optional<int32_t> minAppVersion = GKit::ParseIdentifier(gw->minAppVersion());
    if (!minAppVersion) {
      engine::Debug::LogError("[XUpdater._DoUpdate] the gateway's minAppVersion '{0}' is not a version",
                              gw->minAppVersion().value_or(""));
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    if (MyAppInfo::appVersionCode() < *minAppVersion) {
      auto store = gw->GetStringParam("storeUrl", std::nullopt);
      if (_updaterHander) _updaterHander->forceUpdateURL = store && !store->empty() ? *store : MyAppInfo::appStoreUrl();
      _Report(UpdateStage::DownloadApk, 1, "");
      co_return;
    }
    if (gw->maintenanceTimeStamp() > 0) {
      auto excluded = gw->maintenanceExcludeUDIDS();
      auto udid = PhoneKit::DeviceUDID();
      const bool passes = excluded && udid && !udid->empty() &&
                          std::find(excluded->begin(), excluded->end(), *udid) != excluded->end();
      if (!passes) {
        _Report(UpdateStage::ServerMaintantence, 1, "");
        co_return;
      }
    }
    if (_templocalChecklist->Version() < gw->resVersion()) {
      StepTask resources(_UpdateResource());
      if (!resources.done()) co_await resources.handle();
    }
    if (!_has_error) _Report(UpdateStage::Finish, 0, "");
  } catch (const std::exception& e) {
    _Unexpected("_DoUpdate", e);
  }
  _templocalChecklist.reset();
  co_await engine::NextFrame{};
}

engine::Task XUpdater::_FetchlocalChecklist(bool verifyLocalChecklist) {
  try {
    const std::string installedPath = _InstalledChecklistPath();
    std::shared_ptr<XChecklist> installed;
    if (std::filesystem::exists(installedPath)) {
      if (auto text = engine::files::read(installedPath)) {
        // A file that does not parse stays where it is and is not used.
        installed = XChecklist::CreateFromData(std::move(*text));
      } else {
        removeFile(installedPath);
      }
    }

    const std::string shippedPath = engine::files::join(Defines::StreamingAssetsPath(), Defines::ChecklistFileName);
    auto shippedText = AssetKit::LoadTextFromStreamingAssets(shippedPath);
    auto shipped = shippedText ? XChecklist::CreateFromData(std::move(*shippedText)) : nullptr;
    if (!shipped) {
      engine::Debug::LogError("[XUpdater._FetchlocalChecklist] the shipped checklist cannot be read: {0}", shippedPath);
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    _templocalChecklist = shipped;

    if (installed) {
      if (GamePrefs::GetInt(externalCheckListDependAppVersionPrefKey, 0) != MyAppInfo::appVersionCode()) {
        removeFile(installedPath);
        GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, 0);
      } else if ((verifyLocalChecklist && !installed->Verify()) || installed->Version() < shipped->Version()) {
        removeFile(installedPath);
      } else {
        _templocalChecklist = installed;
      }
    }
    _Report(UpdateStage::LocalVersion, 0, "");
  } catch (const std::exception& e) {
    _Unexpected("_FetchlocalChecklist", e);
  }
  co_return;
}

engine::Task XUpdater::_FetchRemoteGateway() {
  try {
    auto gw = gateway;
    if (!gw) throw std::runtime_error("gateway is null!");
    {
      StepTask request(gw->MakeRequest(_httpTimeout));
      if (!request.done()) co_await request.handle();
    }
    if (!gw->Success()) _PostError(UpdateStage::LagNet);
  } catch (const std::exception& e) {
    _Unexpected("_FetchRemoteGateway", e);
  }
}

engine::Task XUpdater::_UpdateResource() {
  try {
    auto gw = gateway;
    if (!gw) throw std::runtime_error("gateway is null!");
    _Report(UpdateStage::FetchChecklist, 0.5f, "");
    std::string url = fmt::format("{0}{1}", _resourceRoot(), Defines::ChecklistFileName);
    url = fmt::format("{0}.{1}", url, gw->resVersion());
    url = fmt::format("{0}?r={1}", url, GKit::DateTimeToTimeStamp(DateTime::Now()));
    engine::Debug::Log("checklistUrl = {0}", withoutQuery(url));

    auto request = http::Request::get(url);
    request->setByteLimit(kMaxChecklistBytes);
    request->setStallTimeout(transferStallTimeout);
    request->send();
    while (!request->isDone()) {
      _Report(UpdateStage::FetchChecklist, 0.5f + 0.5f * request->progress(), "");
      co_await engine::NextFrame{};
    }
    _Report(UpdateStage::FetchChecklist, 1, "");

    if (!request->succeeded()) {
      engine::Debug::Log("XUpdater._UpdateResource: fetch Checklist failed. {0}", request->error());
      _PostError(UpdateStage::LagNet);
    } else {
      std::string error;
      auto config = XChecklist::XChecklistConfig::Parse(request->text(), &error);
      request.reset();
      if (!config) {
        engine::Debug::Log("XUpdater._UpdateResource: parse checklist failed. {0}\n{1}", withoutQuery(url), error);
        _PostError(UpdateStage::LagNet);
      } else if (!_has_error) {
        StepTask download(_DownloadBaseResourceList(std::make_shared<XChecklist::XChecklistConfig>(std::move(*config))));
        if (!download.done()) co_await download.handle();
      }
    }
    if (!_has_error) _Report(UpdateStage::DownloadRes, 1, "");
  } catch (const std::exception& e) {
    _Unexpected("_UpdateResource", e);
  }
  co_await engine::NextFrame{};
}

std::shared_ptr<XUpdater::DownloadQueue> XUpdater::_MakeDownloadQueue() {
  auto queue = std::make_shared<DownloadQueue>();
  queue->downloader = std::make_shared<WebDownloader>([](int32_t) {}, nullptr);
  queue->downloader->notifyDelta = 5;
  queue->downloader->stallTimeoutSeconds = transferStallTimeout;
  return queue;
}

void XUpdater::_BeginDownloadRun(UpdaterHander& hander, const DownloadQueue& queue, const char* logPrefix) {
  hander.downloadedByte = 0;
  uint32_t total = 0;
  for (const auto& file : queue.needDownloadFiles) total += file->size;
  hander.totalByte = total;
  hander.totalMegabyte = static_cast<float>(static_cast<double>(total) / (1 << 20));
  _Report(UpdateStage::DownloadRes, 0, fmt::format("{0:.2f}M", hander.totalMegabyte));
  engine::Debug::Log("[{0}] Start update download count({1}) total({2}KB)", logPrefix, queue.needDownloadFiles.size(),
                     total / 1024);
}

engine::Task XUpdater::_DownloadBaseResourceList(std::shared_ptr<XChecklist::XChecklistConfig> config) {
  try {
    auto hander = _updaterHander;
    auto gw = gateway;
    auto working = _templocalChecklist;
    if (!hander || !gw || !working) throw std::runtime_error("the update lost its handler, gateway or checklist");

    std::deque<XChecklist::FileDiff> diffs = working->GenerateFileDiff(*config);
    auto queue = _MakeDownloadQueue();
    for (auto diff = diffs.rbegin(); diff != diffs.rend(); ++diff) {
      const auto& remote = diff->remote;
      const std::string path = _GetResPersistentPath(*remote);
      if (std::filesystem::exists(path)) {
        engine::Debug::Log("[XUpdater._DownloadResourceList] File have exit:" + path);
      } else if (auto bundle = std::dynamic_pointer_cast<XChecklist::Bundle>(remote);
                 bundle && bundle->bundleType == XChecklist::BundleType::Mod) {
        bundle->location = Location::Undownload;
      } else {
        queue->needDownloadFiles.push_back(remote);
      }
    }

    engine::Debug::Log("[XUpdater._DownloadResourceList] Need download count = {0}", queue->needDownloadFiles.size());
    if (queue->needDownloadFiles.empty()) {
      engine::Debug::Log("[XUpdater._DownloadResourceList] Diff count = 0");
    } else {
      _BeginDownloadRun(*hander, *queue, "XUpdater._DownloadResourceList");

      ComfirmState question = ComfirmState::NONE;
      if (gw->GetIntParam("isAduitVersion", 0) > 0) question = ComfirmState::UPDATE_DOWNLOAD_CONFIRM;
      else if (!onLocalAreaNetwork() && hander->totalMegabyte > kMobileDownloadQuestionMegabytes)
        question = ComfirmState::DOWNLOAD_WITHOUT_WIFI;
      if (question != ComfirmState::NONE) {
        auto answer = std::make_shared<Answer>(Answer::Pending);
        {
          StepTask ask(_Ask(hander, question, answer));
          if (!ask.done()) co_await ask.handle();
        }
        if (*answer != Answer::Accepted) {
          _PostError(UpdateStage::LagNet);
          co_return;
        }
      }

      hander->progress = 0;
      while (!queue->needDownloadFiles.empty()) {
        {
          StepTask file(_DownloadResourceFile(queue));
          if (!file.done()) co_await file.handle();
        }
        if (_has_error) co_return;
      }
    }

    engine::Debug::Log("[XUpdater._DownloadResourceList] Download complete");
    std::string error;
    if (!working->RepleaceWith(*config, XChecklistStorage::Persistent(), &error)) {
      engine::Debug::LogError("[XUpdater._DownloadResourceList] the server checklist cannot replace the local one: {0}",
                              error);
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    if (!working->Save(_InstalledChecklistPath(), false)) {
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, MyAppInfo::appVersionCode());
    working->ClearLocalDiscardedFiles();
  } catch (const std::exception& e) {
    _Unexpected("_DownloadResourceList", e);
  }
}

engine::Task XUpdater::_DownloadResourceFile(std::shared_ptr<DownloadQueue> queue) {
  try {
    auto hander = _updaterHander;
    if (!hander) throw std::runtime_error("the update lost its handler");
    WebDownloader& downloader = *queue->downloader;

    hander->InitFileDownloadInfo();
    auto record = queue->needDownloadFiles.front();
    queue->needDownloadFiles.pop_front();
    const std::string localPath = _GetResPersistentPath(*record);
    const std::string tempPath = localPath + ".temp";
    hander->currentDownloadResByte = record->size;
    downloader.Download(_ContentUrl(*record), tempPath, record->size);
    engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} start download. size({1})", record->name, record->size);
    const float startProgress = hander->progress;
    const uint32_t startBytes = hander->downloadedByte;

    while (downloader.downloading()) {
      hander->downloadedByte =
          startBytes + static_cast<uint32_t>(std::floor(record->size * 0.01 * downloader.progress()));
      hander->progress = fraction(hander->downloadedByte, hander->totalByte);
      if (hander->progress > startProgress) {
        const float now = realtime();
        if (now - hander->lastNodeTime > hander->timeThreshold) {
          const float done = hander->totalMegabyte * hander->progress;
          const float speed = (done - hander->lastNodeProcess) / (now - hander->lastNodeTime);
          const float average = _CalDownloadAverage(hander->averageCount, UpdaterHander::MAX_AVERAGE_COUNT,
                                                    hander->averageList, speed);
          hander->lastNodeProcess = done;
          hander->lastNodeTime = realtime();
          hander->downloadSpeedFormat = average < 1 ? fmt::format("{0:.1f}{1}", average * 1000, "KB/S")
                                                    : fmt::format("{0:.1f}{1}", average, "MB/S");
          hander->averageCount += 1;
        }
        _Report(UpdateStage::DownloadRes, hander->progress,
                fmt::format("{0:.2f}M    {1}", hander->totalMegabyte, hander->downloadSpeedFormat));
      }
      co_await engine::NextFrame{};
    }

    bool arrived = false;
    if (const auto& error = downloader.exceptionError()) {
      engine::Debug::Log("[XUpdater._DownloadResourceFile] Error Message = {0}", *error);
    }
    if (downloader.finish()) {
      const auto checksum = AssetKit::ComputeFileChecksum(tempPath);
      const std::string computed = checksum ? std::to_string(*checksum) : std::string("none");
      engine::Debug::Log("[XUpdater._DownloadResourceFile] Local checksum = {0} remote checksum = {1}", computed,
                         record->checksum);
      std::string error;
      if (checksum && *checksum == record->checksum && engine::files::commitAtomic(tempPath, localPath, &error)) {
        arrived = true;
        hander->downloadedByte = startBytes + record->size;
        hander->progress = fraction(hander->downloadedByte, hander->totalByte);
        engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} download done.", record->name);
      } else if (!error.empty()) {
        engine::Debug::LogError("[XUpdater._DownloadResourceFile] : {0} cannot be put in place: {1}", record->name, error);
      } else {
        engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} checksum error {1} : {2} .", record->name,
                           record->checksum, computed);
      }
    } else {
      engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} download failed, reason : {1} .", record->name,
                         downloader.exceptionError().value_or(""));
    }
    if (!arrived) {
      removeFile(tempPath);
      hander->downloadedByte = startBytes;
      hander->progress = fraction(hander->downloadedByte, hander->totalByte);
    }
    _Report(UpdateStage::DownloadRes, hander->progress,
            fmt::format("{0:.2f}M    {1} ", hander->totalMegabyte, hander->downloadSpeedFormat));
    if (arrived) co_return;

    queue->unDownloadFileList.push_back(record);
    if (queue->unDownloadFileList.size() < static_cast<size_t>(MAX_RETRY_ENTRY_COUNT)) {
      queue->needDownloadFiles.push_back(record);
      co_return;
    }
    hander->lastInfo = record->name;
    auto answer = std::make_shared<Answer>(Answer::Pending);
    {
      StepTask ask(_Ask(hander, ComfirmState::RETRY_DOWNLOAD_FILE, answer));
      if (!ask.done()) co_await ask.handle();
    }
    if (*answer == Answer::Accepted) {
      queue->needDownloadFiles.push_back(record);
      queue->unDownloadFileList.clear();
    } else {
      _PostError(UpdateStage::LagNet);
    }
  } catch (const std::exception& e) {
    _Unexpected("_DownloadResourceFile", e);
  }
}

engine::Task XUpdater::_Ask(std::shared_ptr<UpdaterHander> hander, ComfirmState state, std::shared_ptr<Answer> answer) {
  auto accept = [answer] {
    if (*answer == Answer::Pending) *answer = Answer::Accepted;
  };
  auto refuse = [answer] {
    if (*answer == Answer::Pending) *answer = Answer::Refused;
  };
  {
    StepTask ask(hander->HandleComfirm(state, accept, refuse));
    if (!ask.done()) co_await ask.handle();
  }
  while (*answer == Answer::Pending) co_await engine::NextFrame{};
}

// ---- module bundles ----

engine::Task XUpdater::_DoDwonloadMods(std::vector<std::string> bundleNames) {
  try {
    auto hander = _updaterHander;
    auto current = XLoader::CurrentCheckList;
    if (!current) {
      engine::Debug::LogError("Error");
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    auto queue = _MakeDownloadQueue();
    std::vector<std::shared_ptr<XChecklist::Bundle>> fetched;
    for (const auto& name : bundleNames) {
      auto bundle = current->GetPack(name);
      if (!bundle || bundle->location != Location::Undownload) continue;
      if (std::filesystem::exists(_GetResPersistentPath(*bundle))) {
        bundle->location = Location::Data;
      } else {
        queue->needDownloadFiles.push_back(bundle);
        fetched.push_back(bundle);
      }
    }

    engine::Debug::Log("[XUpdater._DoDwonloadMods] Need download count = {0}", queue->needDownloadFiles.size());
    if (queue->needDownloadFiles.empty()) {
      engine::Debug::Log("[XUpdater._DoDwonloadMods] Diff count = 0");
    } else {
      _BeginDownloadRun(*hander, *queue, "XUpdater._DoDwonloadMods");
      hander->progress = 0;
      while (!queue->needDownloadFiles.empty()) {
        {
          StepTask file(_DownloadResourceFile(queue));
          if (!file.done()) co_await file.handle();
        }
        if (_has_error) co_return;
      }
    }

    engine::Debug::Log("[XUpdater._DoDwonloadMods] Download complete");
    for (const auto& bundle : fetched) bundle->location = Location::Data;
    if (!current->Save(_InstalledChecklistPath(), false)) {
      _PostError(UpdateStage::LagNet);
      co_return;
    }
    GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, MyAppInfo::appVersionCode());
    _Report(UpdateStage::Finish, 0, "");
  } catch (const std::exception& e) {
    _Unexpected("_DoDwonloadMods", e);
  }
}

}  // namespace shell
