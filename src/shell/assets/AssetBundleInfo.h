#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/assets/AssetBundle.h"
#include "shell/assets/XChecklist.h"

namespace shell {

// The runtime state of one checklist bundle: its archive once opened, whether an asynchronous open is in
// flight, the asynchronous loads from it in flight, and the bundles that opened it as their dependency.
class AssetBundleInfo {
 public:
  explicit AssetBundleInfo(std::shared_ptr<XChecklist::Bundle> pack);

  std::shared_ptr<XChecklist::Bundle> pack;
  std::shared_ptr<engine::AssetBundle> bundle;
  bool isDone = false;
  bool isLoading = false;
  std::int32_t refCount = 0;
  float lastReadTime = 0;  // seconds of game time; recorded, never compared
  std::set<std::string> depended;

  std::int32_t Ref() const { return refCount; }
  void IncRef(float time);
  void DecRef() { --refCount; }
  bool Unused(float /*time*/) const { return refCount <= 0; }
  void ResetRef();
  std::size_t DependedCount() const { return depended.size(); }
  void AddDepended(const std::string& name);
  void RemoveDepended(const std::string& name) { depended.erase(name); }

  // The bundle file: in the package or the persistent bundle folder by the record's location; "" for a
  // bundle that is not on this device.
  std::string url() const;
  // The archive starts after the name prefix: two bytes per UTF-16 code unit of the bundle's name.
  std::uint64_t archiveOffset() const;
};

}  // namespace shell
