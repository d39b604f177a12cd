/*
 * Turns the asset references inside a document into loaded objects. A reference goes through
 * resolve, which checks its shape and settles the type to ask for, then through load, which finds
 * a bundle holding the entry and calls that bundle's loadEntry. The context stores plain
 * references to the bundle and the prefetched entries, so both must outlive it.
 */
#include "platform/assets/AssetLoadContext.h"

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetPath.h"
#include "platform/assets/BundleArchive.h"

namespace engine {

AssetLoadContext::AssetLoadContext(AssetBundle& bundle, std::string entry, DecodedEntries& prefetched)
    : bundle_(bundle), entry_(std::move(entry)), prefetched_(prefetched) {}

std::string AssetLoadContext::defaultName() const { return AssetPath::stem(entry_); }

bool AssetLoadContext::isReference(const rapidjson::Value& value) {
  if (!value.IsObject()) return false;
  auto it = value.FindMember(kReferenceKey);
  // Requiring a string here lets resolve call GetString on the path without another check.
  return it != value.MemberEnd() && it->value.IsString();
}

std::shared_ptr<Object> AssetLoadContext::resolve(const rapidjson::Value& reference, std::string_view type) {
  if (!isReference(reference)) {
    error("expected an asset reference {{\"{0}\": \"<path>\"}}", kReferenceKey);
    return nullptr;
  }
  const auto& path = reference[kReferenceKey];
  std::string_view wanted = type;
  auto typeMember = reference.FindMember(kTypeKey);
  if (typeMember != reference.MemberEnd() && typeMember->value.IsString()) {
    wanted = {typeMember->value.GetString(), typeMember->value.GetStringLength()};
  }
  auto asset = load({path.GetString(), path.GetStringLength()}, wanted);
  // "$type" may name a subtype of what the caller needs, never another type.
  if (asset && !type.empty() && wanted != type && !AssetTypes::isA(wanted, type)) {
    // With `type` "Sprite" and "$type" "Texture2D", the load itself can succeed, yet
    // isA("Texture2D", "Sprite") is false and the caller gets none.
    error("reference to {0} is of type {1}, not {2}", path.GetString(), std::string(wanted),
          std::string(type));
    return nullptr;
  }
  return asset;
}

std::shared_ptr<Object> AssetLoadContext::load(std::string_view assetPath, std::string_view type) {
  std::string entry = AssetPath::entryName(assetPath);
  // An unloaded bundle has a null archive_, so that is tested before the lookup.
  if (bundle_.archive_ && bundle_.archive_->contains(entry))
    return bundle_.loadEntry(entry, type, prefetched_);
  for (const auto& other : AssetBundle::GetAllLoadedAssetBundles()) {
    if (other.get() != &bundle_ && other->archive_->contains(entry)) {
      // The prefetched entries go with the bundle being read, so another bundle starts from an
      // empty set.
      DecodedEntries none;
      return other->loadEntry(entry, type, none);
    }
  }
  error("references {0}, which no loaded bundle holds", entry);
  return nullptr;
}

}  // namespace engine
