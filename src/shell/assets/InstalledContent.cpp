/*
 * Compares what an installed checklist places on the device with what the folders really hold, and
 * turns the differences into a readable reason. Check returns early when the stored stamp equals a
 * fresh one and no damage list exists; otherwise _ListAndCheck does the full comparison. Files
 * found missing go to DamagedFiles, whose list then keeps the early return closed until its
 * entries are forgotten.
 */
#include "shell/assets/InstalledContent.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// "3 files are missing (a, b, c)" with at most three names.
std::string describe(const std::vector<std::string>& entries, const char* what) {
  // Four entries a to d with "missing" give "4 files missing (a, b, c, ...)"; the count covers all
  // entries, also the unnamed ones.
  std::string names;
  for (size_t i = 0; i < entries.size() && i < 3; ++i) names += (i ? ", " : "") + entries[i];
  if (entries.size() > 3) names += ", ...";
  return fmt::format("{0} {1} {2} ({3})", entries.size(), entries.size() == 1 ? "file" : "files", what, names);
}

// The package's own folders, when it is a folder on this device.
std::optional<XChecklistStorage> packageStorage() {
  // Without a usable package folder the result is empty, and callers then leave the package out of
  // the stamp and skip its checks.
  auto bundles = AssetKit::StreamingAssetsFilePath(engine::files::join(Defines::StreamingAssetsPath(), Defines::BundleFolderName));
  auto scripts =
      AssetKit::StreamingAssetsFilePath(engine::files::join(Defines::StreamingAssetsPath(), Defines::LuaScriptFolderName));
  std::error_code ec;
  if (!bundles || !scripts || !fs::is_directory(Defines::StreamingAssetsPath(), ec)) return std::nullopt;
  return XChecklistStorage(*bundles, *scripts);
}

}  // namespace

// Writes one line per path in a fixed order, as Check compares the stamps as plain text. A path
// that cannot be examined gives "-", so its later appearance changes the stamp too.
std::string InstalledContent::_Stamp(int64_t& newestNanoseconds) {
  std::string stamp;
  std::vector<std::string> paths = {engine::files::join(Defines::PersistentDataPath(), Defines::ChecklistFileName),
                                    checklist::Bundle::PersistentFolder(), checklist::Script::PersistentFolder()};
  if (auto package = packageStorage()) {
    paths.push_back(package->BundleFolder());
    paths.push_back(package->ScriptFolder());
  }
  newestNanoseconds = 0;
  for (const auto& path : paths) {
    struct stat info {};
    // A link is described itself, not its target, so replacing a folder by a link to it changes
    // the stamp.
    if (::lstat(path.c_str(), &info) != 0) {
      stamp += "-\n";
      continue;
    }
    newestNanoseconds = std::max<int64_t>(newestNanoseconds, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec);
    // The inode number tells apart a folder that was swapped for another with the same time and
    // size.
    stamp += fmt::format("{0} {1} {2} {3}.{4:09d} {5}\n", info.st_mode, info.st_ino, info.st_nlink, info.st_mtim.tv_sec,
                         info.st_mtim.tv_nsec, info.st_size);
  }
  return stamp;
}

std::string InstalledContent::Check(const XChecklist& installed) {
  const std::string stampPath = engine::files::join(Defines::PersistentDataPath(), kStampFileName);
  int64_t newest = 0;
  // Taken before the listing, so that a change made while the listing runs can be noticed by
  // comparing again afterwards.
  const std::string stamp = _Stamp(newest);
  std::error_code ec;
  const bool damagedRecorded = fs::exists(engine::files::join(Defines::PersistentDataPath(), DamagedFiles::kFileName), ec);
  // A missing or unreadable stamp is no error; it just leads to the full check.
  if (!damagedRecorded && fs::is_regular_file(stampPath, ec) && engine::files::read(stampPath) == stamp) return "";
  std::string reason = _ListAndCheck(installed);
  // A stamp is left only for content found whole, and only when the folders last changed well before:
  // file times advance in coarse ticks, so a change within the same tick as the check would not show.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  // The folders are examined a second time only when the content is whole and settled. If the
  // newest change is 40 ms old, 40,000,000 is not above kSettledNanoseconds, so no stamp is
  // written and any old one is removed.
  int64_t newestAfter = 0;
  if (reason.empty() && now - newest > kSettledNanoseconds && _Stamp(newestAfter) == stamp)
    engine::files::writeAtomic(stampPath, stamp);
  else
    fs::remove(stampPath, ec);
  return reason;
}

// Gathers all problems instead of stopping at the first, so that one pass records every missing
// file and the reason names each kind.
std::string InstalledContent::_ListAndCheck(const XChecklist& installed) {
  std::vector<std::string> problems;
  const XChecklistStorage storage = XChecklistStorage::Persistent();
  for (const auto& folder : {storage.BundleFolder(), storage.ScriptFolder()}) {
    std::error_code ec;
    // Links are not followed, so a link to a folder is reported as well. A folder that does not
    // exist is no problem in itself: the files it should hold turn up as missing.
    const auto status = fs::symlink_status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status))
      problems.push_back(fmt::format("the data folder's \"{0}\" is not a folder", fs::path(folder).filename().string()));
  }

  const auto onDisk = storage.List(false);
  const auto package = packageStorage();
  const auto inPackage = package ? std::optional(package->List(false)) : std::nullopt;
  std::vector<std::string> missing, gone;
  // The record's location decides where to look: Streaming means the package, anything else
  // persistent storage. Undownload records must be kept out by the caller, as they would count as
  // missing.
  const auto check = [&](const checklist::File& file) {
    if (file.location == XChecklist::Location::Streaming) {
      if (inPackage && !inPackage->Contains(file)) gone.push_back(DamagedFiles::EntryOf(file));
    } else if (!onDisk.Contains(file)) {
      missing.push_back(DamagedFiles::EntryOf(file));
    }
  };
  for (const auto& bundle : installed.GetPacks())
    if (bundle->location != XChecklist::Location::Undownload) check(*bundle);
  for (const auto& script : installed.GetScripts())
    if (script->location != XChecklist::Location::Undownload) check(*script);

  std::vector<std::string> damaged;
  // Read before the new entries are recorded, so these are findings of earlier runs. An entry that
  // no installed record names any more, such as one with an old checksum, does not count against
  // this content.
  if (auto recorded = DamagedFiles::List(); !recorded.empty()) {
    std::unordered_set<std::string> named;
    for (const auto& bundle : installed.GetPacks()) named.insert(DamagedFiles::EntryOf(*bundle));
    for (const auto& script : installed.GetScripts()) named.insert(DamagedFiles::EntryOf(*script));
    for (auto& entry : recorded)
      if (named.contains(entry)) damaged.push_back(std::move(entry));
  }
  // Record returns at once for an empty list, so whole content causes no write here.
  DamagedFiles::Record(missing, "missing");
  DamagedFiles::Record(gone, "the application package no longer has it");
  if (!missing.empty()) problems.push_back(describe(missing, "missing"));
  if (!gone.empty()) problems.push_back(describe(gone, "gone from the application package"));
  // Those just recorded are told once.
  std::erase_if(damaged, [&](const std::string& entry) {
    return std::find(missing.begin(), missing.end(), entry) != missing.end() ||
           std::find(gone.begin(), gone.end(), entry) != gone.end();
  });
  if (!damaged.empty()) problems.push_back(describe(damaged, "recorded as damaged"));

  // Problems are joined with "; ". With none the text stays empty, which Check takes as whole.
  std::string reason;
  for (const auto& problem : problems) reason += (reason.empty() ? "" : "; ") + problem;
  return reason;
}

}  // namespace shell
