/*
 * Keeps one registry that maps each type name to its base type and to the factory that builds it
 * from a document. Registration checks that the base exists and that no loop arises, which lets
 * isA climb from base to base until it finds the wanted type or runs out. Factory lookup does not
 * climb: a type without its own factory gets none from its base.
 */
#include "platform/assets/AssetTypes.h"

#include <map>

#include "platform/assets/AnimationDocuments.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/BuiltInAssetReaders.h"
#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/MeshReader.h"
#include "platform/assets/PrefabReader.h"
#include "platform/assets/ScriptableAsset.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/TextAsset.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"

namespace engine {
namespace {

struct TypeEntry {
  // Name of the parent type; empty ends the climb in isA.
  std::string base;
  // Empty for types that are registered but not made from documents.
  AssetTypes::Factory factory;
};

using Registry = std::map<std::string, TypeEntry, std::less<>>;

// Built on first use, so a call during static initialization in another source file still finds
// the built-in types.
Registry& registry() {
  static Registry types = [] {
    Registry r;
    r.emplace(std::string(AssetTypes::kAnyType), TypeEntry{"", nullptr});
    auto builtIn = [&r](const char* name, AssetTypes::Factory factory,
                        std::string base = std::string(AssetTypes::kAnyType)) {
      r.emplace(name, TypeEntry{std::move(base), std::move(factory)});
    };
    builtIn(Texture2D::kTypeName, nullptr);
    builtIn(AudioClip::kTypeName, nullptr);
    builtIn(TextAsset::kTypeName, nullptr);
    builtIn(Sprite::kTypeName, BuiltInAssetReaders::readSprite);
    builtIn(SpriteAtlas::kTypeName, BuiltInAssetReaders::readSpriteAtlas);
    builtIn(Material::kTypeName, BuiltInAssetReaders::readMaterial);
    builtIn(Font::kTypeName, BuiltInAssetReaders::readFont);
    builtIn(Mesh::kTypeName, readMesh);
    builtIn(ScriptableAsset::kTypeName, BuiltInAssetReaders::readConfig);
    builtIn(AssetTypeName<GameObject>::value, PrefabReader::readPrefab);
    builtIn("AnimationClip", AnimationDocuments::readClip);
    return r;
  }();
  return types;
}

}  // namespace

bool AssetTypes::add(std::string typeName, Factory factory, std::string baseType) {
  auto& types = registry();
  if (typeName.empty() || typeName == kAnyType) {
    Debug::LogError("AssetTypes.add: \"{0}\" cannot be registered", typeName);
    return false;
  }
  if (!types.contains(baseType)) {
    Debug::LogError("AssetTypes.add: base type {0} of {1} is not registered", baseType, typeName);
    return false;
  }
  // Matters when a registered type is given a new base. With B based on A, add("A", ..., "B") is
  // refused, because A and B would then lead to each other and isA could loop forever. Naming a
  // registered type as its own base is refused too.
  if (isA(baseType, typeName)) {
    Debug::LogError("AssetTypes.add: {0} cannot derive from its own subtype {1}", typeName, baseType);
    return false;
  }
  // Types derived from a replaced entry refer to it by name, so they follow its new base at once.
  types[std::move(typeName)] = TypeEntry{std::move(baseType), std::move(factory)};
  return true;
}

bool AssetTypes::addConfigType(std::string typeName) {
  return add(std::move(typeName), BuiltInAssetReaders::readConfig, ScriptableAsset::kTypeName);
}

bool AssetTypes::has(std::string_view typeName) { return registry().contains(typeName); }

std::vector<std::string> AssetTypes::documentTypes() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : registry()) {
    if (entry.factory) names.push_back(name);
  }
  return names;
}

const AssetTypes::Factory* AssetTypes::factory(std::string_view typeName) {
  auto& types = registry();
  auto it = types.find(typeName);
  // The pointer leads into the map's own node, which stays in place as other types are added;
  // replacing this type changes the factory behind it.
  return it == types.end() || !it->second.factory ? nullptr : &it->second.factory;
}

bool AssetTypes::isA(std::string_view typeName, std::string_view wanted) {
  if (wanted.empty() || wanted == kAnyType) return true;
  auto& types = registry();
  std::string_view current = typeName;
  while (!current.empty()) {
    // Compared before the lookup, so even an unregistered name matches itself. A type added by
    // addConfigType misses on its own name, moves to its base and matches "ScriptableAsset" on the
    // second pass.
    if (current == wanted) return true;
    auto it = types.find(current);
    if (it == types.end()) return false;
    current = it->second.base;
  }
  return false;
}

}  // namespace engine
