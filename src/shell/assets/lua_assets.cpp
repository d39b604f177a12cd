/*
 * Gives Lua its view of the asset loader, the current checklist and the checklist's records. Small
 * free functions stand between the two sides: they turn nil paths into empty text, accept an asset
 * type as a name or a class table, wrap Lua callbacks and copy record tables into arrays.
 * registerAssetClasses and describeChecklist then bind these functions to the names that scripts
 * use. No state is kept here; the loading itself happens in XLoader, and the records stay shared
 * with the checklist they come from.
 */
#include "shell/assets/lua_assets.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Sprite.h"
#include "platform/assets/lua_asset_types.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"
#include "platform/engine/TaskHandle.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"

namespace shell {
namespace {

using Asset = std::shared_ptr<engine::Object>;
using Assets = std::vector<Asset>;

// An asset type as Lua gives it: a type name, a class table (CS.Sprite), or nil for any type.
struct AssetType {
  // Empty means any type, which is also how XLoader reads an empty type name.
  std::string name;
};

}  // namespace
}  // namespace shell

namespace luavm {

// Teaches the binding layer to read an AssetType argument. The specialization has to be in
// namespace luavm and has to come before the functions below that take an AssetType, which is why
// the shell namespace is closed and reopened around it.
template <>
struct Stack<shell::AssetType> {
  // A function is not accepted as a type. That keeps LoadAsync(path, callback) distinct from
  // LoadAsync(path, type, callback), where the second argument is a string, a table or nil.
  static constexpr Kinds kinds = kind::String | kind::Table | kind::Nil;
  static constexpr bool byValue = true;
  static bool is(lua_State* L, int index) {
    // An argument left out counts as nil. The exact type is compared because lua_isstring would
    // also accept a number.
    if (lua_isnoneornil(L, index) || lua_type(L, index) == LUA_TSTRING) return true;
    if (!lua_istable(L, index)) return false;
    bool named = luaL_getmetafield(L, index, "__name") == LUA_TSTRING;
    // The lookup leaves the name it found on the stack; the check needs only the fact that it is
    // there.
    if (named) lua_pop(L, 1);
    return named;
  }
  static shell::AssetType get(lua_State* L, int index) {
    // Nil and a missing argument both give an empty name, so the load takes whatever the path
    // holds.
    if (lua_isnoneornil(L, index)) return {};
    if (lua_type(L, index) == LUA_TSTRING) return {lua_tostring(L, index)};
    // A class table's metatable names the class.
    if (lua_istable(L, index) && luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
      // The text is copied into the std::string before the pop, because Lua guarantees the pointer
      // from lua_tostring only while the value is still on the stack.
      shell::AssetType type{lua_tostring(L, -1)};
      lua_pop(L, 1);
      return type;
    }
    typeError(L, index, "type name or class");
    return {};
  }
};

}  // namespace luavm

namespace shell {
namespace {

// Lua passes nil for a missing path; the loader logs a missing path like an empty one.
using OptionalText = std::optional<std::string>;
using Checklist = std::shared_ptr<XChecklist>;

// Null while no checklist is current. The shared pointer is returned by value, so whoever holds it
// keeps that checklist alive even after Initialize has made another one current.
std::shared_ptr<XChecklist> currentCheckList() { return XLoader::CurrentCheckList; }

// The temporary string from value_or lives until the call returns, which is long enough for the
// string_view that Load takes.
Asset load(OptionalText path, AssetType type) { return XLoader::Load(path.value_or(""), type.name); }

// One slot per path, nil where a load failed: the binding keeps such a list's length.
Assets loadMulti(std::vector<OptionalText> paths) {
  // LoadMulti takes plain strings, so a nil path becomes "" instead of being dropped. For "a.png",
  // nil, "b.png" the loader gets three texts and returns three slots, the middle one null.
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (auto& path : paths) texts.push_back(path.value_or(""));
  return {XLoader::LoadMulti(texts)};
}

// The callback is captured by value because the load can end in a later frame, long after this
// function has returned. An empty callback is skipped, so a script may start a load just for the
// handle.
engine::TaskHandle loadAsync(OptionalText path, AssetType type, luavm::Function<void(Asset)> callback) {
  return XLoader::LoadAsync(path.value_or(""), type.name, [callback](Asset asset) {
    if (callback) callback(asset);
  });
}

// Serves the short form without a type: the braces build an AssetType with an empty name, and the
// rest is left to loadAsync.
engine::TaskHandle loadAsyncAnyType(OptionalText path, luavm::Function<void(Asset)> callback) {
  return loadAsync(std::move(path), {}, std::move(callback));
}

// Unlike loadMulti, the paths are passed on as optionals, since LoadMultiAsync handles a missing
// path itself and keeps its slot.
engine::TaskHandle loadMultiAsync(std::vector<OptionalText> paths, luavm::Function<void(Assets)> callback) {
  return XLoader::LoadMultiAsync(std::move(paths), [callback](Assets assets) {
    if (callback) callback(std::move(assets));
  });
}

void loadScene(std::string name) { XLoader::LoadScene(name); }

engine::TaskHandle loadSceneAsync(std::string name, luavm::Function<void(bool)> callback) {
  return XLoader::LoadSceneAsync(std::move(name), [callback](bool loaded) {
    if (callback) callback(loaded);
  });
}

// Returns no handle, unlike the other asynchronous loads here, so a script learns of the result
// through the callback alone.
void loadSpriteAsync(std::string spritePath, luavm::Function<void(std::shared_ptr<engine::Sprite>)> callback) {
  XLoader::LoadSpriteAsync(std::move(spritePath), [callback](std::shared_ptr<engine::Sprite> sprite) {
    if (callback) callback(sprite);
  });
}

engine::AsyncOperationPtr unloadUnusedAssets() { return XLoader::UnloadUnusedAssets(); }
void initialize(bool useExternalFolder) { XLoader::Initialize(useExternalFolder); }
void update() { XLoader::Update(); }

// ---- the checklist ----
// Names and the rest of a record are fixed once loaded (a table indexes them by name); only a file's
// location changes, as the update does.

template <class Table>
auto values(const Table& table) {
  using Record = typename Table::Records::value_type;
  // Copies the shared pointers, not the records. The array is a snapshot of the table's
  // membership, but its entries are the checklist's own records, so a location changed through one
  // of them is changed in the checklist too.
  return std::vector<Record>(table.begin(), table.end());
}

std::shared_ptr<XChecklist::Bundle> getPack(const XChecklist& c, const std::string& name) { return c.GetPack(name); }
std::shared_ptr<XChecklist::Script> getScript(const XChecklist& c, const std::string& name) { return c.GetScript(name); }
std::shared_ptr<XChecklist::SceneRecord> getScene(const XChecklist& c, const std::string& name) { return c.GetScene(name); }
std::shared_ptr<XChecklist::SpritePack> getSpritePack(const XChecklist& c, const std::string& name) {
  return c.GetSpritePack(name);
}
std::vector<std::shared_ptr<XChecklist::Bundle>> getPacks(const XChecklist& c) { return values(c.GetPacks()); }
std::vector<std::shared_ptr<XChecklist::Script>> getScripts(const XChecklist& c) { return values(c.GetScripts()); }
std::vector<std::shared_ptr<XChecklist::SceneRecord>> getScenes(const XChecklist& c) { return values(c.GetScenes()); }
std::vector<std::shared_ptr<XChecklist::SpritePack>> getSpritePacks(const XChecklist& c) {
  return values(c.GetSpritePacks());
}
XChecklist::BundleRules getBundleRules(const XChecklist& c) { return c.GetBundleRules(); }
std::optional<std::string> bundleNameByAsset(XChecklist& c, const std::string& path) {
  return c.GetBundleNameByAsset(path);
}
std::shared_ptr<XChecklist::Bundle> findBundleByAsset(XChecklist& c, const std::string& path) {
  return c.FindBundleByAsset(path);
}
std::shared_ptr<XChecklist::SpritePack> findPackBySprite(const XChecklist& c, const std::string& path) {
  return c.FindPackBySprite(path);
}
// Leaving out the third argument is the same as passing false.
bool save(const XChecklist& c, const std::string& path, std::optional<bool> pretty) {
  return c.Save(path, pretty.value_or(false));
}
Checklist createFromData(std::string text) { return XChecklist::CreateFromData(std::move(text)); }
Checklist createEmpty() { return XChecklist::CreateEmpty(); }

XChecklist::RecordType recordType(const XChecklist::Record& r) { return r.Type(); }
std::string fileName(const XChecklist::File& f) { return f.name; }
std::uint32_t fileChecksum(const XChecklist::File& f) { return f.checksum; }
std::uint32_t fileSize(const XChecklist::File& f) { return f.size; }
XChecklist::Location fileLocation(const XChecklist::File& f) { return f.location; }
// Writes into the record itself, so every holder of that record sees the new location. Nothing is
// written to disk here; that takes a separate Save.
void setFileLocation(XChecklist::File& f, XChecklist::Location location) { f.location = location; }
std::string fullName(const XChecklist::File& f) { return f.FullName(); }
std::string externalFolder(const XChecklist::File& f) { return f.ExternalFolder(); }
// Keeps two cases apart for scripts: a bundle with no dependency list gives nil, one whose list is
// empty gives an empty array. The names are copied, so changing the array leaves the bundle as it
// was.
std::optional<std::vector<std::string>> dependencies(const XChecklist::Bundle& b) {
  if (!b.dependencies) return std::nullopt;
  return std::vector<std::string>(b.dependencies->begin(), b.dependencies->end());
}
XChecklist::CacheType cacheType(const XChecklist::Bundle& b) { return b.cacheType; }
XChecklist::BundleType bundleType(const XChecklist::Bundle& b) { return b.bundleType; }
std::string sceneName(const XChecklist::SceneRecord& s) { return s.name; }
std::string sceneBundle(const XChecklist::SceneRecord& s) { return s.inBundle; }
std::string packName(const XChecklist::SpritePack& p) { return p.name; }
std::string packRealName(const XChecklist::SpritePack& p) { return p.realName; }
std::optional<std::vector<std::string>> packable(const XChecklist::SpritePack& p) { return p.packable; }
std::string ruleDirectory(const XChecklist::BundlePackRule& r) { return r.directory; }
XChecklist::BundlePackRuleDefine ruleDefine(const XChecklist::BundlePackRule& r) { return r.rule; }

void describeChecklist() {
  luavm::Class<XChecklist::Record>("XChecklist.Record").method<&recordType>("Type");
  // A property bound with one function can only be read; location passes a second one, the setter,
  // and is the one record field that scripts can write.
  luavm::Class<XChecklist::File>("XChecklist.File")
      .base<XChecklist::Record>()
      .property<&fileName>("name")
      .property<&fileChecksum>("checksum")
      .property<&fileLocation, &setFileLocation>("location")
      .property<&fileSize>("size")
      .method<&fullName>("FullName")
      .method<&externalFolder>("ExternalFolder");
  luavm::Class<XChecklist::Bundle>("XChecklist.Bundle")
      .base<XChecklist::File>()
      .base<XChecklist::Record>()
      .property<&dependencies>("dependencies")
      .property<&cacheType>("cacheType")
      .property<&bundleType>("bundleType");
  // A script record adds no fields of its own, so everything Lua sees on it comes from the two
  // bases.
  luavm::Class<XChecklist::Script>("XChecklist.Script").base<XChecklist::File>().base<XChecklist::Record>();
  luavm::Class<XChecklist::SceneRecord>("XChecklist.SceneRecord")
      .base<XChecklist::Record>()
      .property<&sceneName>("name")
      .property<&sceneBundle>("inBundle");
  luavm::Class<XChecklist::SpritePack>("XChecklist.SpritePack")
      .base<XChecklist::Record>()
      .property<&packName>("name")
      .property<&packRealName>("realName")
      .property<&packable>("packable");
  luavm::Class<XChecklist::BundlePackRule>("XChecklist.BundlePackRule")
      .base<XChecklist::Record>()
      .property<&ruleDirectory>("directory")
      .property<&ruleDefine>("rule");

  // Functions bound as methods take the checklist as their first parameter and are called on an
  // instance, as in list:GetPack(name). CreateFromData and CreateEmpty take none and are called on
  // the class, because they are what produces an instance. The enumerations hang under the class
  // as well, as in CS.XChecklist.Location.
  luavm::Class<XChecklist>("XChecklist")
      .property<&XChecklist::Version>("Version")
      .method<&XChecklist::SetVersion>("SetVersion")
      .method<&getPack>("GetPack")
      .method<&getScript>("GetScript")
      .method<&getScene>("GetScene")
      .method<&getSpritePack>("GetSpritePack")
      .method<&getPacks>("GetPacks")
      .method<&getScripts>("GetScripts")
      .method<&getScenes>("GetScenes")
      .method<&getSpritePacks>("GetSpritePacks")
      .method<&getBundleRules>("GetBundleRules")
      .method<&bundleNameByAsset>("GetBundleNameByAsset")
      .method<&findBundleByAsset>("FindBundleByAsset")
      .method<&findPackBySprite>("FindPackBySprite")
      .method<&save>("Save")
      .function<&createFromData>("CreateFromData")
      .function<&createEmpty>("CreateEmpty")
      .enumeration("Location", checklist::kLocationNames)
      .enumeration("RecordType", checklist::kRecordTypeNames)
      .enumeration("CacheType", checklist::kCacheTypeNames)
      .enumeration("BundleType", checklist::kBundleTypeNames)
      .enumeration("BundlePackRuleDefine", checklist::kBundlePackRuleNames);
}

}  // namespace

void registerAssetClasses() {
  engine::describeAssetTypes();
  describeChecklist();

  // LoadAsync is bound twice under one name. The second argument separates the calls: a type name,
  // class table or nil belongs to loadAsync, a function to loadAsyncAnyType.
  luavm::Class<XLoader>("XLoader")
      .staticProperty<&currentCheckList>("CurrentCheckList")
      .function<&initialize>("Initialize")
      .function<&load>("Load")
      .function<&loadMulti>("LoadMulti")
      .function<&loadAsync>("LoadAsync")
      .function<&loadAsyncAnyType>("LoadAsync")
      .function<&loadMultiAsync>("LoadMultiAsync")
      .function<&loadScene>("LoadScene")
      .function<&loadSceneAsync>("LoadSceneAsync")
      .function<&loadSpriteAsync>("LoadSpriteAsync")
      .function<&unloadUnusedAssets>("UnloadUnusedAssets")
      .function<&update>("Update");

  // Scripts get ReportStarted; BootFailed and ProcessEnding are reported by Game from the C++
  // side.
  luavm::Class<BootRecovery>("BootRecovery").function<&BootRecovery::ReportStarted>("ReportStarted");
}

}  // namespace shell
