#pragma once

#include <fmt/format.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/AssetTypes.h"
#include "platform/assets/EntryDecoder.h"
#include "platform/engine/Debug.h"

namespace engine {

class AssetBundle;

// What a factory sees while it makes the asset of one document: the entry's name, and the assets that
// the document references. A reference is an object {"$asset": "<asset path>", "$type": "<type>"} whose
// path is relative to the bundled-resources root, as asset paths are everywhere; "$type" is optional.
// References resolve in the bundle being read first, then in the other loaded bundles.
class AssetLoadContext {
 public:
  static constexpr const char* kReferenceKey = "$asset";
  static constexpr const char* kTypeKey = "$type";

  AssetLoadContext(AssetBundle& bundle, std::string entry, DecodedEntries& prefetched);

  const std::string& entry() const { return entry_; }
  // The name an asset takes when its document gives none: the entry's file name without extension.
  std::string defaultName() const;

  static bool isReference(const rapidjson::Value& value);
  // The referenced asset, as "$type" or else `type` says; none (with an error log line) when it is missing
  // or of another type.
  std::shared_ptr<Object> resolve(const rapidjson::Value& reference, std::string_view type = {});
  template <class T>
  std::shared_ptr<T> resolveAs(const rapidjson::Value& reference) {
    return std::dynamic_pointer_cast<T>(resolve(reference, AssetTypeName<T>::value));
  }
  std::shared_ptr<Object> load(std::string_view assetPath, std::string_view type);

  // Logs an error line naming the entry being read.
  template <class... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    Debug::LogError("{0}: {1}", entry_, fmt::format(format, std::forward<Args>(args)...));
  }

 private:
  AssetBundle& bundle_;
  std::string entry_;
  DecodedEntries& prefetched_;
};

}  // namespace engine
