/*
 * Keeps usage records for one checklist bundle and derives from its pack record where the file
 * lies and where the archive inside it begins. Both url and archiveOffset dereference pack, so it
 * must not be null.
 */
#include "shell/assets/AssetBundleInfo.h"

#include "platform/assets/BundlePrefix.h"
#include "platform/engine/Files.h"
#include "platform/engine/Time.h"
#include "shell/assets/BundleRuntimeManager.h"

namespace shell {

AssetBundleInfo::AssetBundleInfo(std::shared_ptr<XChecklist::Bundle> pack_) : pack(std::move(pack_)) {}

void AssetBundleInfo::IncRef(float time) {
  ++refCount;
  lastReadTime = time;
}

void AssetBundleInfo::ResetRef() {
  // Only the count and the time are cleared; the names in depended stay.
  refCount = 0;
  lastReadTime = 0;
}

void AssetBundleInfo::AddDepended(const std::string& name) {
  // The names form a set, so adding one twice counts once in DependedCount.
  depended.insert(name);
  lastReadTime = static_cast<float>(engine::Time::time());
}

std::string AssetBundleInfo::url() const {
  switch (pack->location) {
    case XChecklist::Location::Streaming:
      return engine::files::join(BundleRuntimeManager::streamBaseFolder(), pack->FullName());
    case XChecklist::Location::Data:
      return engine::files::join(BundleRuntimeManager::persistantFolder(), pack->FullName());
    default:
      return {};
  }
}

std::uint64_t AssetBundleInfo::archiveOffset() const { return engine::BundlePrefix::length(pack->name); }

}  // namespace shell
