/*
 * Runs a content update, or the download of chosen module bundles, as a frame task that waits for
 * its steps one after another. An update picks the local checklist, asks the gateway for the
 * current version, fetches and checks the server checklist, downloads what differs and then saves
 * the result. The steps share static state: the handler, the gateway, the working checklist, an
 * error flag that is tested between steps, and a run counter by which a task notices that another
 * run has replaced it. Stages and failures reach Lua through _Report.
 */
#include "shell/update/XUpdater.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"
#include "platform/http/Request.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/GKit.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/JsonGatewayAdapter.h"
#include "shell/update/StepTask.h"
#include "shell/update/BackgroundJobs.h"
#include "shell/update/ContentTrust.h"
#include "shell/update/DiskSpace.h"
#include "shell/update/DownloadRun.h"
#include "shell/update/FileTransfers.h"
#include "shell/update/ServerChecklist.h"
#include "platform/http/Urls.h"

namespace shell {
namespace {

using Location = XChecklist::Location;

// The download size above which the player is asked before using a mobile network.
constexpr float kMobileDownloadQuestionMegabytes = 20;

// Without a '?' find returns npos, and substr then gives the whole address.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

bool onLocalAreaNetwork() {
  return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

// The error code overload keeps a failed removal from throwing; the outcome is ignored.
void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// ---- Lua-facing operations ----

void XUpdater::BeginUpdate(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout, bool verifyLocalChecklist) {
  // The earlier run ends here even when the new handler turns out to be null.
  _Stop(hander);
  if (!hander) {
    engine::Debug::LogError("[XUpdater.BeginUpdate] no UpdaterHander given");
    return;
  }
  _updaterHander = std::move(hander);
  _httpTimeout = httpTimeout;
  gateway = std::make_shared<JsonGatewayAdapter>();
  // Read after _Stop has raised the count. If it differs once Run returns, a report made Lua call
  // Clear or begin another run inside this call; storing this task then would overwrite the handle
  // of that newer run.
  const uint64_t run = _runCount;
  engine::TaskHandle task = CoroutineHelper::Run(_DoUpdate(verifyLocalChecklist));
  // The task ran up to its first wait already; a Clear from a report in that time stops it now.
  if (run != _runCount) CoroutineHelper::StopCoroutine(task);
  else _currentCorutine = task;
}

void XUpdater::BeginDownloadMods(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout,
                                 std::vector<std::string> bundles) {
  // The gateway is left as the last update set it, because _resourceRoot takes a redirect from it.
  // With no gateway the addresses fall back to MyAppInfo::resUrl.
  _Stop(hander);
  if (!hander) {
    engine::Debug::LogError("[XUpdater.BeginDownloadMods] no UpdaterHander given");
    return;
  }
  _updaterHander = std::move(hander);
  _httpTimeout = httpTimeout;
  // Serves the same comparison as in BeginUpdate: a changed count means that this run was replaced
  // or cleared before its handle could be stored.
  const uint64_t run = _runCount;
  engine::TaskHandle task = CoroutineHelper::Run(_DoDwonloadMods(std::move(bundles)));
  if (run != _runCount) CoroutineHelper::StopCoroutine(task);
  else _currentCorutine = task;
}

// Goes by the mark in the current checklist and does not look at the disk. False means that the
// record is marked Undownload; a missing checklist and an unknown name both count as downloaded,
// so neither leads to a download.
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

void XUpdater::Clear() { _Stop(nullptr); }

void XUpdater::_Stop(const std::shared_ptr<UpdaterHander>& next) {
  // Raised even when nothing is running, so that a number remembered by an earlier run no longer
  // matches.
  ++_runCount;
  // A handler handed in again for the next run keeps the callbacks that Lua set on it.
  if (auto hander = std::move(_updaterHander); hander && hander != next) hander->Clear();
  _updaterHander.reset();
  if (_currentCorutine.valid()) {
    // The shared field is emptied before the stop, so a _Stop reached from within it would find no
    // task to stop a second time.
    engine::TaskHandle task = std::move(_currentCorutine);
    _currentCorutine = {};
    CoroutineHelper::StopCoroutine(task);
  }
  _has_error = false;
}

// ---- reports and addresses ----

void XUpdater::_Report(UpdateStage stage, float progress, const std::string& info) {
  // Lua runs inside this call and may clear or replace the run, so a task that goes on afterwards
  // has to compare its run number before it touches shared state. Without a handler the report is
  // dropped.
  if (_updaterHander) _updaterHander->HandleProgressUI(stage, progress, info);
}

void XUpdater::_SayWhy(UpdateStage stage, std::string_view reason) {
  // Lua receives the bare stage with an empty text, so for LagNet the log is where the reason can
  // be found.
  if (stage != UpdateStage::LagNet) return;
  engine::Debug::LogWarning("[XUpdater] the run ends in LagNet: {0}", reason.empty() ? "no reason was given" : reason);
}

void XUpdater::_PostError(UpdateStage stage, std::string_view reason) {
  if (_has_error) return;
  // The first error wins, and later ones are ignored until _Stop clears the flag. It is set before
  // the report because Lua may begin a new run from there: that run clears the flag, and setting
  // it afterwards would mark the new run as failed.
  _has_error = true;
  _SayWhy(stage, reason);
  _Report(stage, 1, "");
}

void XUpdater::_PostErrorAtProgress(UpdateStage stage, std::string_view reason) {
  if (_has_error) return;
  _has_error = true;
  _SayWhy(stage, reason);
  // Unlike _PostError, which reports 1, this leaves the bar where it stood: a run that fails at
  // 0.4 is reported with 0.4.
  _Report(stage, _updaterHander ? _updaterHander->progress : 0, "");
}

// The catch blocks of the steps end here, so an exception becomes a LagNet report. If the run has
// already posted an error, the exception is still logged but Lua hears nothing more.
void XUpdater::_Unexpected(const char* step, const std::exception& e) {
  engine::Debug::LogException(fmt::format("[XUpdater.{0}] {1}", step, e.what()));
  _PostErrorAtProgress(UpdateStage::LagNet, fmt::format("{0} failed: {1}", step, e.what()));
}

std::string XUpdater::_resourceRoot() {
  if (!gateway) {
    engine::Debug::LogError("gateway is null!");
    return MyAppInfo::resUrl();
  }
  auto redirect = gateway->resDownloadRedirectUrl();
  // An empty redirect counts as none. Callers append to the root without a separator, so it has to
  // bring its own trailing slash.
  return redirect && !redirect->empty() ? *redirect : MyAppInfo::resUrl();
}

// The checksum is part of the address, so changed content has a new one. A bundle "ui" with
// checksum "ab12" is found at the root, followed by the bundle folder and "/ui.ab12".
std::string XUpdater::_ContentUrl(const XChecklist::File& file) {
  const bool bundle = file.Type() == XChecklist::RecordType::Bundle;
  return fmt::format("{0}{1}/{2}.{3}", _resourceRoot(), bundle ? Defines::BundleFolderName : Defines::LuaScriptFolderName,
                     file.name, file.checksum);
}

std::string XUpdater::_GetResPersistentPath(const XChecklist::File& file) {
  // The name comes from a checklist, so it is checked before it is joined to a folder; a refused
  // name throws and does not become a path.
  if (!file.HasSafeFileName()) throw std::runtime_error(fmt::format("refused the file name \"{0}\"", file.name));
  // The folders were made when they were listed.
  return engine::files::join(file.ExternalFolder(), file.FullName());
}

std::string XUpdater::_InstalledChecklistPath() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::ChecklistFileName);
}

float XUpdater::_CalDownloadAverage(int32_t currentCount, int32_t maxCount,
                                    std::array<float, UpdaterHander::MAX_AVERAGE_COUNT>& averageList,
                                    float currentSpeed) {
  // Keeps the index inside the array and the divisor above zero. With maxCount 10, a currentCount
  // of 12 overwrites slot 2, the oldest sample when the count rises by one each time.
  maxCount = std::clamp<int32_t>(maxCount, 1, UpdaterHander::MAX_AVERAGE_COUNT);
  averageList[static_cast<size_t>(std::abs(currentCount % maxCount))] = currentSpeed;
  float sum = 0;
  for (int32_t i = 0; i < maxCount; ++i) sum += averageList[static_cast<size_t>(i)];
  // Divides by the number of slots, filled or not: one sample of 5 among ten slots with the rest
  // at 0 gives 0.5.
  return sum / static_cast<float>(maxCount);
}

// ---- the update ----

engine::Task XUpdater::_DoUpdate(bool verifyLocalChecklist) {
  // Lua may start another run from any report; from then on this one touches nothing it shares.
  const uint64_t run = _runCount;
  try {
    {
      // Each step sits in a block of its own, so its StepTask is gone before the next step starts.
      StepTask local(_FetchlocalChecklist(verifyLocalChecklist));
      if (!local.done()) co_await local.handle();
    }
    // The flag is shared, so after a replacement it speaks for the newer run; the comparison of
    // the run numbers is what ends an outdated task.
    if (_has_error || run != _runCount) co_return;
    {
      StepTask remote(_FetchRemoteGateway());
      if (!remote.done()) co_await remote.handle();
    }
    if (_has_error || run != _runCount) co_return;

    // The local pointer keeps this gateway alive, whatever happens to the shared field.
    auto gw = gateway;
    if (!gw) throw std::runtime_error("gateway is null!");
    const std::optional<int32_t> minAppVersion = GKit::ParseIdentifier(gw->minAppVersion());
    // A minimum that cannot be read ends the run instead of passing as "no minimum".
    if (!minAppVersion) {
      engine::Debug::LogError("[XUpdater._DoUpdate] the gateway's minAppVersion '{0}' is not a version",
                              gw->minAppVersion().value_or(""));
      _PostErrorAtProgress(UpdateStage::LagNet, "the gateway's minAppVersion is not a version");
      co_return;
    }
    // Comes before the maintenance and content checks, so an app that is too old is sent to the
    // store without fetching any content.
    if (MyAppInfo::appVersionCode() < *minAppVersion) {
      auto store = gw->GetStringParam("storeUrl", std::nullopt);
      // Set before the report, because Lua reads the handler's fields when the stage is announced.
      // An absent or empty storeUrl gives way to the built-in address.
      if (_updaterHander) _updaterHander->forceUpdateURL = store && !store->empty() ? *store : MyAppInfo::appStoreUrl();
      _Report(UpdateStage::DownloadApk, 1, "");
      co_return;
    }
    // Any value above 0 means maintenance; it is not compared with the clock.
    if (gw->maintenanceTimeStamp() > 0) {
      auto excluded = gw->maintenanceExcludeUDIDS();
      auto udid = PhoneKit::DeviceUDID();
      // A device gets past maintenance when its identifier is known, not empty and in the list.
      // The test for an empty one matters if the list itself holds an empty entry.
      const bool passes = excluded && udid && !udid->empty() &&
                          std::find(excluded->begin(), excluded->end(), *udid) != excluded->end();
      if (!passes) {
        _Report(UpdateStage::ServerMaintantence, 1, "");
        co_return;
      }
    }
    // With installed content of version 120 and a gateway that offers 118, the run ends here while
    // ContentTrust is enabled. Otherwise the comparison below finds nothing newer, and resources
    // are updated only if damaged files are listed.
    if (ContentTrust::Enabled() && gw->resVersion() < _templocalChecklist->Version()) {
      engine::Debug::LogError("[XUpdater._DoUpdate] refused the gateway's version {0}: the installed content is of {1}",
                              gw->resVersion(), _templocalChecklist->Version());
      _PostError(UpdateStage::LagNet, "the gateway offers content older than the installed one");
      co_return;
    }
    // Damaged files come again even when the version has not changed.
    if (_templocalChecklist->Version() < gw->resVersion() || DamagedFiles::Any()) {
      StepTask resources(_UpdateResource());
      if (!resources.done()) co_await resources.handle();
    }
    if (run != _runCount) co_return;
    // A step that failed has already told Lua its stage, and a Finish after it would hide the
    // failure.
    if (!_has_error) _Report(UpdateStage::Finish, 0, "");
  } catch (const std::exception& e) {
    // An exception in a replaced run is dropped, since reporting it would set the error flag of
    // the newer run.
    if (run == _runCount) _Unexpected("_DoUpdate", e);
  }
  // Under the same condition, because after a replacement this field belongs to the newer run.
  if (run == _runCount) _templocalChecklist.reset();
  co_await engine::NextFrame{};
}

// Chooses the checklist that the update starts from: the installed one if it passes the tests
// below, else the shipped one. The shipped checklist is read in either case, because its version
// is the least that an installed one must have.
engine::Task XUpdater::_FetchlocalChecklist(bool verifyLocalChecklist) {
  try {
    const std::string installedPath = _InstalledChecklistPath();
    std::shared_ptr<XChecklist> installed;
    if (std::filesystem::exists(installedPath)) {
      if (auto text = engine::files::read(installedPath)) {
        // A file that does not parse stays where it is and is not used.
        installed = XChecklist::CreateFromData(std::move(*text));
      } else {
        // The file exists but cannot be read, so it is removed and the shipped checklist is used.
        removeFile(installedPath);
      }
    }

    const std::string shippedPath = engine::files::join(Defines::StreamingAssetsPath(), Defines::ChecklistFileName);
    auto shippedText = AssetKit::LoadTextFromStreamingAssets(shippedPath);
    auto shipped = shippedText ? XChecklist::CreateFromData(std::move(*shippedText)) : nullptr;
    if (!shipped) {
      engine::Debug::LogError("[XUpdater._FetchlocalChecklist] the shipped checklist cannot be read: {0}", shippedPath);
      _PostErrorAtProgress(UpdateStage::LagNet, "the shipped checklist cannot be read");
      co_return;
    }
    // The shipped checklist is the default; the installed one replaces it further down.
    _templocalChecklist = shipped;

    if (installed) {
      // The preference holds the app version that last saved the installed checklist. With 41
      // stored and the app now at 42, the file is deleted, the preference goes back to 0 and the
      // shipped checklist stays in use.
      if (GamePrefs::GetInt(externalCheckListDependAppVersionPrefKey, 0) != MyAppInfo::appVersionCode()) {
        removeFile(installedPath);
        GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, 0);
      } else if ((verifyLocalChecklist && !installed->Verify()) || installed->Version() < shipped->Version()) {
        // An installed version 99 goes when 100 was shipped, while an equal version stays. Verify
        // is called only when the caller asked for it.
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
      // Success is meaningful once the request has ended, so the step is waited for before the
      // result is read.
      StepTask request(gw->MakeRequest(_httpTimeout));
      if (!request.done()) co_await request.handle();
    }
    if (!gw->Success()) _PostError(UpdateStage::LagNet, "the gateway file could not be fetched, read or trusted from " + MyAppInfo::gatewayRoot);
  } catch (const std::exception& e) {
    _Unexpected("_FetchRemoteGateway", e);
  }
}

// Fetches the checklist of the announced version, has its text checked when ContentTrust is
// enabled, then lets a background job parse it and work out the plan. _DownloadBaseResourceList
// carries the plan out.
engine::Task XUpdater::_UpdateResource() {
  try {
    auto gw = gateway;
    if (!gw) throw std::runtime_error("gateway is null!");
    _Report(UpdateStage::FetchChecklist, 0.5f, "");
    const std::string root = _resourceRoot();
    if (!http::urls::isWeb(root)) {
      // A gateway may send the client to another server, never to its own files.
      engine::Debug::LogError("[XUpdater._UpdateResource] refused the resource root {0}: only http and https", root);
      _PostErrorAtProgress(UpdateStage::LagNet, "the resource root is not an http or https address");
      co_return;
    }
    // Read once, so that the address, the document name given to ContentTrust and the version
    // check in ServerChecklist::Read all use the same number.
    const int32_t announced = gw->resVersion();
    std::string url = fmt::format("{0}{1}", root, Defines::ChecklistFileName);
    // The version becomes a suffix of the file name, and the time in the query makes the address a
    // new one, so a cache that goes by the full address does not answer with an old copy.
    url = fmt::format("{0}.{1}", url, announced);
    url = fmt::format("{0}?r={1}", url, GKit::DateTimeToTimeStamp(DateTime::Now()));
    engine::Debug::Log("checklistUrl = {0}", withoutQuery(url));

    auto request = http::Request::get(url);
    request->setByteLimit(kMaxChecklistBytes);
    request->setAcceptGzip();
    // The loop below has no time limit of its own; these two limits end a transfer that hangs or
    // crawls.
    request->setStallTimeout(transferStallTimeout);
    request->setLowSpeedLimit(minimumTransferSpeed, transferStallTimeout);
    request->send();
    while (!request->isDone()) {
      // The transfer fills the second half of the bar: a progress of 0.4 is reported as 0.7.
      _Report(UpdateStage::FetchChecklist, 0.5f + 0.5f * request->progress(), "");
      co_await engine::NextFrame{};
    }
    _Report(UpdateStage::FetchChecklist, 1, "");

    if (!request->succeeded()) {
      engine::Debug::Log("XUpdater._UpdateResource: fetch Checklist failed. {0}", request->error());
      _PostError(UpdateStage::LagNet, "the server checklist could not be fetched: " + request->error());
    } else {
      if (ContentTrust::Enabled()) {
        // Stays empty when the document is accepted, otherwise it receives the reason. The check
        // comes before the parsing, so refused text does not reach the checklist reader.
        auto refusal = std::make_shared<std::string>();
        {
          StepTask check(ContentTrust::CheckDocument(url, fmt::format("{0}.{1}", Defines::ChecklistFileName, announced),
                                                     request->text(), transferStallTimeout, false, refusal));
          if (!check.done()) co_await check.handle();
        }
        if (!refusal->empty()) {
          engine::Debug::LogError("XUpdater._UpdateResource: refused the checklist. {0}", *refusal);
          _PostError(UpdateStage::LagNet, "the server checklist was refused: " + *refusal);
          co_return;
        }
      }
      // Read off the main thread: a large checklist takes longer than a frame to parse.
      auto text = std::make_shared<std::string>(request->text());
      // The text has been copied, so this task no longer holds on to the response during the
      // parsing and the downloads.
      request.reset();
      // Parsed, compared and set against the disk in one job: a large checklist takes longer than a frame.
      // The working checklist belongs to this run, so nothing reads it meanwhile.
      auto plan = std::make_shared<UpdatePlan>();
      auto working = _templocalChecklist;
      if (!working) throw std::runtime_error("the update lost its checklist");
      // Creates the folders if needed, which has to happen before the job lists them.
      const XChecklistStorage storage = _PersistentStorage();
      plan->damaged = DamagedFiles::List();
      {
        // The job captures copies and shared pointers rather than references to this frame, so
        // what it uses stays alive even if the run is stopped while it works.
        StepTask read(BackgroundJobs::Await([text, plan, announced, storage, working, signed_ = ContentTrust::Enabled()] {
          auto config = ServerChecklist::Read(std::move(*text), announced, plan->error, signed_);
          // The config stays null, which is how the code after the wait recognises a refusal; the
          // reason is in plan->error.
          if (!config) return;
          plan->config = std::make_shared<XChecklist::XChecklistConfig>(std::move(*config));
          plan->onDisk = storage.List(true);
          plan->diffs = working->GenerateFileDiff(*plan->config);
          std::unordered_set<const XChecklist::File*> changed;
          // Records are recognised by address, which relies on the diffs holding the very records
          // of plan->config and not copies.
          for (const auto& diff : plan->diffs) changed.insert(diff.remote.get());
          const std::unordered_set<std::string> damaged(plan->damaged.begin(), plan->damaged.end());
          const auto wrongSize = [&](const auto& records) {
            for (const auto& record : records) {
              if (changed.contains(record.get())) continue;
              // Looks at records that the new version leaves unchanged. One of 500 bytes with 480
              // on disk is fetched again, and so is one listed as damaged, whatever its size. A
              // file that is absent from the listing and not listed as damaged is passed over.
              auto size = plan->onDisk.SizeOf(*record);
              if ((size && *size != record->size) || (!damaged.empty() && damaged.contains(DamagedFiles::EntryOf(*record))))
                plan->wrongSize.push_back(record);
            }
          };
          wrongSize(plan->config->scripts);
          wrongSize(plan->config->bundles);
        }));
        if (!read.done()) co_await read.handle();
      }
      if (!plan->config) {
        engine::Debug::Log("XUpdater._UpdateResource: parse checklist failed. {0}\n{1}", withoutQuery(url), plan->error);
        _PostError(UpdateStage::LagNet, "the server checklist could not be read: " + plan->error);
      } else if (!_has_error) {
        StepTask download(_DownloadBaseResourceList(plan));
        if (!download.done()) co_await download.handle();
      }
    }
    if (!_has_error) _Report(UpdateStage::DownloadRes, 1, "");
  } catch (const std::exception& e) {
    _Unexpected("_UpdateResource", e);
  }
  co_await engine::NextFrame{};
}

// Fills in the totals before the report, because Lua reads them when the stage is announced. The
// sum is kept in 64 bits; 31457280 bytes give a totalMegabyte of 30.
void XUpdater::_BeginDownloadRun(UpdaterHander& hander, const DownloadQueue& queue, const char* logPrefix) {
  hander.downloadedByte = 0;
  uint64_t total = 0;
  for (const auto& file : queue.needDownloadFiles) total += file->size;
  hander.totalByte = total;
  hander.totalMegabyte = static_cast<float>(static_cast<double>(total) / (1 << 20));
  hander.filesDone = 0;
  hander.filesTotal = static_cast<int32_t>(queue.needDownloadFiles.size());
  _Report(UpdateStage::DownloadRes, 0, DownloadRun::SizeText(total));
  engine::Debug::Log("[{0}] Start update download count({1}) total({2}KB)", logPrefix, queue.needDownloadFiles.size(),
                     total / 1024);
}

engine::Task XUpdater::_CheckDiskSpace(std::shared_ptr<DownloadQueue> queue, const char* logPrefix,
                                       std::shared_ptr<bool> fits) {
  std::vector<DiskSpace::File> files;
  files.reserve(queue->needDownloadFiles.size());
  // The paths are built before the job starts, so a refused file name throws here and nothing is
  // measured.
  for (const auto& record : queue->needDownloadFiles) files.push_back({_GetResPersistentPath(*record) + ".temp", record->size});
  auto needed = std::make_shared<uint64_t>(0);
  auto free = std::make_shared<std::optional<uint64_t>>();
  const std::string folder = Defines::PersistentDataPath();
  {
    StepTask measure(BackgroundJobs::Await([files = std::move(files), needed, free, folder] {
      *needed = DiskSpace::StillNeeded(files);
      *free = DiskSpace::Free(folder);
    }));
    if (!measure.done()) co_await measure.handle();
  }
  // A file system that cannot tell is left to fail on its own, as without the check.
  *fits = !free->has_value() || *needed <= **free;
  // An exact fit is enough: 1000 bytes needed with 1000 free passes, 1001 does not. When it does
  // not fit, DiskFull is posted below and callers just return.
  if (*fits) co_return;
  engine::Debug::LogError("[{0}] {1} bytes to download, but only {2} free in {3}", logPrefix, *needed, **free, folder);
  _PostError(UpdateStage::DiskFull);
}

XChecklistStorage XUpdater::_PersistentStorage() {
  XChecklistStorage storage = XChecklistStorage::Persistent();
  for (const auto& folder : {storage.BundleFolder(), storage.ScriptFolder()}) {
    // symlink_status does not follow links, so a link in the folder's place is moved aside too,
    // even one that leads to a folder.
    std::error_code ec;
    // An entry of that name that is not a folder is moved aside, never deleted.
    if (const auto status = std::filesystem::symlink_status(folder, ec);
        std::filesystem::exists(status) && !std::filesystem::is_directory(status))
      DamagedFiles::MoveAside(folder);
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot create {0}: {1}", folder, ec.message()));
  }
  return storage;
}

engine::Task XUpdater::_ListPersistentFiles(std::shared_ptr<XChecklistStorage::Listing> listing) {
  const XChecklistStorage storage = _PersistentStorage();
  StepTask list(BackgroundJobs::Await([storage, listing] { *listing = storage.List(true); }));
  if (!list.done()) co_await list.handle();
}

// Compares sizes and does not read the content. A missing file returns false silently; a wrong
// size is logged as well.
bool XUpdater::_Intact(const XChecklist::File& file, const XChecklistStorage::Listing& onDisk) {
  auto size = onDisk.SizeOf(file);
  if (!size) return false;
  if (*size == file.size) return true;
  engine::Debug::Log("[XUpdater._DownloadResourceList] {0} holds {1} bytes, not {2}: it is fetched again",
                     file.FullName(), *size, file.size);
  return false;
}

// Builds the queue from the plan, asks the player if needed, checks the space, downloads, and
// saves the new checklist last. A run that breaks off earlier leaves the installed checklist as it
// was, so the next run finds the differences again and skips files that are already whole.
engine::Task XUpdater::_DownloadBaseResourceList(std::shared_ptr<UpdatePlan> plan) {
  try {
    auto hander = _updaterHander;
    auto gw = gateway;
    auto working = _templocalChecklist;
    if (!hander || !gw || !working) throw std::runtime_error("the update lost its handler, gateway or checklist");
    const auto& config = plan->config;
    // Points at the listing inside the plan but shares ownership of the whole plan, so the listing
    // lives as long as any holder of this pointer.
    auto onDisk = std::shared_ptr<XChecklistStorage::Listing>(plan, &plan->onDisk);

    auto queue = std::make_shared<DownloadQueue>();
    for (auto diff = plan->diffs.rbegin(); diff != plan->diffs.rend(); ++diff) {
      const auto& remote = diff->remote;
      const std::string path = _GetResPersistentPath(*remote);
      if (_Intact(*remote, *onDisk)) {
        engine::Debug::Log("[XUpdater._DownloadResourceList] File have exit:" + path);
      } else if (auto bundle = std::dynamic_pointer_cast<XChecklist::Bundle>(remote);
                 bundle && bundle->bundleType == XChecklist::BundleType::Mod) {
        // A changed module bundle is not downloaded with the update. The mark makes
        // IsModDownloaded answer false once this checklist is in use, and lets BeginDownloadMods
        // fetch it.
        bundle->location = Location::Undownload;
      } else {
        queue->needDownloadFiles.push_back(remote);
      }
    }
    // A file that the new version does not change but that is no longer whole on disk comes again.
    for (const auto& record : plan->wrongSize) {
      // Module bundles and bundles marked as not downloaded are no part of this run, even when
      // their files have the wrong size.
      if (auto bundle = std::dynamic_pointer_cast<XChecklist::Bundle>(record);
          bundle && (bundle->bundleType == XChecklist::BundleType::Mod || bundle->location == Location::Undownload))
        continue;
      _Intact(*record, *onDisk);  // logs why
      // A folder where the file belongs would stop it from being put in place.
      const std::string path = _GetResPersistentPath(*record);
      std::error_code ec;
      if (const auto status = std::filesystem::symlink_status(path, ec);
          std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) && !DamagedFiles::MoveAside(path))
        throw std::runtime_error(fmt::format("{0} is in the way and cannot be moved aside", path));
      queue->needDownloadFiles.push_back(record);
    }

    engine::Debug::Log("[XUpdater._DownloadResourceList] Need download count = {0}", queue->needDownloadFiles.size());
    if (queue->needDownloadFiles.empty()) {
      // An empty queue still leads to the save below, because the version or the marks of module
      // bundles may have changed.
      engine::Debug::Log("[XUpdater._DownloadResourceList] Diff count = 0");
    } else {
      // Has to come before the question, which depends on the totalMegabyte set here.
      _BeginDownloadRun(*hander, *queue, "XUpdater._DownloadResourceList");

      ComfirmState question = ComfirmState::NONE;
      // A value above 0 asks on any network. Otherwise the size decides, and only away from a
      // local network: 20.5 megabytes ask, exactly 20 do not.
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
          _PostError(UpdateStage::LagNet, "the player declined the download");
          co_return;
        }
      }
      // After the question: the player hears the size first, and a declined download needs no room.
      auto fits = std::make_shared<bool>(false);
      {
        StepTask space(_CheckDiskSpace(queue, "XUpdater._DownloadResourceList", fits));
        if (!space.done()) co_await space.handle();
      }
      // _CheckDiskSpace has already reported the full disk.
      if (!*fits) co_return;

      hander->progress = 0;
      {
        StepTask files(_DownloadResourceFiles(queue, onDisk));
        if (!files.done()) co_await files.handle();
      }
      // After a failure nothing may be saved, or the checklist would name files that did not
      // arrive.
      if (_has_error) co_return;
    }

    engine::Debug::Log("[XUpdater._DownloadResourceList] Download complete");
    // Replaced and saved off the main thread: the listing, with every file installed since, says where each
    // file is, and the working checklist is this run's own.
    // Content that boots keeps the one before it, with its files, until it has booted itself.
    std::string keepError;
    // Comes before the save, which writes over the installed checklist. A failure to keep the old
    // content is logged and does not stop the update.
    const bool keepOldFiles = BootRecovery::KeepPreviousContent(keepError);
    if (!keepError.empty())
      engine::Debug::LogError("[XUpdater._DownloadResourceList] cannot keep the previous content: {0}", keepError);
    auto error = std::make_shared<std::string>();
    auto saved = std::make_shared<int>(0);  // 0: not replaced, 1: not saved, 2: saved
    {
      StepTask save(BackgroundJobs::Await([working, config, onDisk, error, saved, path = _InstalledChecklistPath()] {
        if (!working->RepleaceWith(*config, *onDisk, error.get())) return;
        *saved = working->Save(path, false) ? 2 : 1;
      }));
      if (!save.done()) co_await save.handle();
    }
    if (*saved == 0) {
      engine::Debug::LogError("[XUpdater._DownloadResourceList] the server checklist cannot replace the local one: {0}",
                              *error);
    }
    // Both a failed replacement and a failed save end here; the first has also logged its cause.
    if (*saved != 2) {
      _PostErrorAtProgress(UpdateStage::LagNet, "the downloaded checklist could not be saved");
      co_return;
    }
    // _FetchlocalChecklist deletes an installed checklist whose stored app version differs from
    // the running one, so the saved checklist needs this to survive the next start.
    GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, MyAppInfo::appVersionCode());
    // Every damaged file the new checklist names came again; the others it no longer needs.
    DamagedFiles::Forget(plan->damaged);
    // Comes after the save: until then the checklist on disk may still name the files removed
    // here.
    if (!keepOldFiles) working->ClearLocalDiscardedFiles();
  } catch (const std::exception& e) {
    _Unexpected("_DownloadResourceList", e);
  }
}

// Doubles the wait with each failure: a base of 1 second gives 1, 2 and 4 seconds after the first,
// second and third, up to kMaxRetryBackoffSeconds. Limiting the count to 16 keeps the exponent at
// 15 or below.
float XUpdater::RetryDelay(int32_t failures) {
  if (failures <= 0) return 0;
  const float delay = retryBackoffSeconds * std::exp2(static_cast<float>(std::min(failures, 16) - 1));
  return std::min(delay, kMaxRetryBackoffSeconds);
}

// Drives a DownloadRun frame by frame: start transfers, wait a frame, settle those that ended,
// report each, then ask the player if the run calls for it. Used by the update and by the module
// download alike.
engine::Task XUpdater::_DownloadResourceFiles(std::shared_ptr<DownloadQueue> queue,
                                              std::shared_ptr<XChecklistStorage::Listing> onDisk) {
  try {
    const uint64_t runId = _runCount;
    auto hander = _updaterHander;
    if (!hander) throw std::runtime_error("the update lost its handler");
    FileTransfers::Settings settings;
    // With zero transfers allowed nothing could start and the loop would not end, so there is at
    // least one.
    settings.maxInFlight = std::max(1, maxConcurrentDownloads);
    settings.stallTimeoutSeconds = transferStallTimeout;
    settings.lowSpeedBytesPerSecond = minimumTransferSpeed;
    settings.lowSpeedSeconds = transferStallTimeout;
    DownloadRun run(hander, queue, onDisk, settings, {_ContentUrl, _GetResPersistentPath});

    while (!run.Finished()) {
      run.Fill();
      co_await engine::NextFrame{};

      auto ended = run.Collect();
      for (const auto& done : ended) {
        // A false result is final: the run ends without another try at the file.
        if (!run.Settle(done)) {
          _PostError(UpdateStage::LagNet, "a downloaded file differs from its record");
          co_return;
        }
        // Measured before the report, so that Lua sees figures which include the file just
        // settled.
        run.Measure();
        _Report(UpdateStage::DownloadRes, hander->progress, run.Info(true));
        // Lua may have begun another run from the report. This one leaves without posting an
        // error, since the flag now belongs to the newer run.
        if (runId != _runCount) co_return;
        run.Reported();
        if (done.status != FileTransfers::Status::Installed) run.Retry(done.record);
      }

      if (auto record = run.Question()) {
        // The question carries just the name of its state, so the handler's lastInfo is where Lua
        // finds the file concerned.
        hander->lastInfo = record->name;
        auto answer = std::make_shared<Answer>(Answer::Pending);
        {
          StepTask ask(_Ask(hander, ComfirmState::RETRY_DOWNLOAD_FILE, answer));
          if (!ask.done()) co_await ask.handle();
        }
        if (*answer != Answer::Accepted) {
          _PostError(UpdateStage::LagNet, "downloads kept failing and the player declined to retry");
          co_return;
        }
        run.RetryAfterAnswer();
        // Goes straight back to starting transfers, without a quiet report for this frame.
        continue;
      }

      // Frames in which a transfer ended have sent their reports above, so this one covers the
      // frames between.
      if (ended.empty() && run.QuietReportDue()) _Report(UpdateStage::DownloadRes, hander->progress, run.Info(false));
    }
  } catch (const std::exception& e) {
    _Unexpected("_DownloadResourceFile", e);
  }
}

// Puts one question and waits until it is answered; there is no time limit, so the wait ends with
// an answer or when the run is stopped. The state must be one with a name, because HandleComfirm
// asks nothing otherwise and the answer would stay pending.
engine::Task XUpdater::_Ask(std::shared_ptr<UpdaterHander> hander, ComfirmState state, std::shared_ptr<Answer> answer) {
  // The first answer counts and later calls change nothing. Each callback shares ownership of the
  // answer, so Lua may call it even after the run has gone.
  auto accept = [answer] {
    if (*answer == Answer::Pending) *answer = Answer::Accepted;
  };
  auto refuse = [answer] {
    if (*answer == Answer::Pending) *answer = Answer::Refused;
  };
  {
    // This step ends once the question has been handed over, which may be long before the answer;
    // the loop below waits for that.
    StepTask ask(hander->HandleComfirm(state, accept, refuse));
    if (!ask.done()) co_await ask.handle();
  }
  while (*answer == Answer::Pending) co_await engine::NextFrame{};
}

// ---- module bundles ----

engine::Task XUpdater::_DoDwonloadMods(std::vector<std::string> bundleNames) {
  try {
    // Lua hears nothing inside its own call: the run reports from the next frame on.
    co_await engine::NextFrame{};
    auto hander = _updaterHander;
    // The records are changed in place in the checklist that the loader uses, so IsModDownloaded
    // sees the new marks without a reload, as long as that checklist stays the current one.
    auto current = XLoader::CurrentCheckList;
    if (!current) {
      engine::Debug::LogError("Error");
      _PostError(UpdateStage::LagNet, "no checklist is current");
      co_return;
    }
    auto onDisk = std::make_shared<XChecklistStorage::Listing>();
    {
      StepTask list(_ListPersistentFiles(onDisk));
      if (!list.done()) co_await list.handle();
    }
    auto queue = std::make_shared<DownloadQueue>();
    std::vector<std::shared_ptr<XChecklist::Bundle>> fetched;
    for (const auto& name : bundleNames) {
      auto bundle = current->GetPack(name);
      // Names that the checklist does not know and bundles that are not marked Undownload are
      // skipped without an error.
      if (!bundle || bundle->location != Location::Undownload) continue;
      _GetResPersistentPath(*bundle);  // refuses an unsafe name
      if (_Intact(*bundle, *onDisk)) {
        // The file is already whole, for instance from a run that broke off, so the mark alone has
        // to change.
        bundle->location = Location::Data;
      } else {
        queue->needDownloadFiles.push_back(bundle);
        fetched.push_back(bundle);
      }
    }

    engine::Debug::Log("[XUpdater._DoDwonloadMods] Need download count = {0}", queue->needDownloadFiles.size());
    // As in the update, an empty queue still leads to the save, since the loop above may have
    // changed marks.
    if (queue->needDownloadFiles.empty()) {
      engine::Debug::Log("[XUpdater._DoDwonloadMods] Diff count = 0");
    } else {
      // No question is put in this run, so the space is checked before any totals are announced.
      auto fits = std::make_shared<bool>(false);
      {
        StepTask space(_CheckDiskSpace(queue, "XUpdater._DoDwonloadMods", fits));
        if (!space.done()) co_await space.handle();
      }
      if (!*fits) co_return;
      _BeginDownloadRun(*hander, *queue, "XUpdater._DoDwonloadMods");
      hander->progress = 0;
      {
        StepTask files(_DownloadResourceFiles(queue, onDisk));
        if (!files.done()) co_await files.handle();
      }
      if (_has_error) co_return;
    }

    engine::Debug::Log("[XUpdater._DoDwonloadMods] Download complete");
    // Marked once the whole queue has arrived. After a failed run the bundles stay Undownload, and
    // the next request recognises the finished files by their size.
    for (const auto& bundle : fetched) bundle->location = Location::Data;
    if (!current->Save(_InstalledChecklistPath(), false)) {
      _PostErrorAtProgress(UpdateStage::LagNet, "the checklist could not be saved");
      co_return;
    }
    // Ties the saved checklist to this app version, as the update does; with another number
    // stored, the next update would delete it.
    GamePrefs::SaveInt(externalCheckListDependAppVersionPrefKey, MyAppInfo::appVersionCode());
    _Report(UpdateStage::Finish, 0, "");
  } catch (const std::exception& e) {
    _Unexpected("_DoDwonloadMods", e);
  }
}

namespace {
// No run, no gateway and the transfer settings as built.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("update.XUpdater", engine::ProcessState::Stage::Shell, [] {
  // Comes first, so that the running task is stopped before the gateway and the settings it uses
  // are reset.
  XUpdater::Clear();
  XUpdater::gateway.reset();
  XUpdater::transferStallTimeout = XUpdater::kTransferStallTimeout;
  XUpdater::minimumTransferSpeed = XUpdater::kMinimumTransferSpeed;
  XUpdater::maxConcurrentDownloads = XUpdater::kMaxConcurrentDownloads;
  XUpdater::retryBackoffSeconds = XUpdater::kRetryBackoffSeconds;
});
}  // namespace

}  // namespace shell
